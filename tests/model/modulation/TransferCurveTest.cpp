#include "model/modulation/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {
namespace {

std::vector<TransferCurvePoint> points(std::initializer_list<std::pair<double, double>> pairs) {
    std::vector<TransferCurvePoint> list;
    for (auto [input, output] : pairs) list.push_back({UUID::random(), input, output});
    return list;
}

TEST(TransferCurveTest, LinearAndSteppedTables) {
    struct Case {
        bool linear;
        double x;
        double expected;
    };
    // Given out of order on purpose: the curve is evaluated as if sorted.
    auto curve = points({{1, 0}, {0, 0}, {0.5, 1}});
    const Case cases[] = {
        {true, 0.25, 0.5}, {true, 0.75, 0.5}, {true, 0.5, 1}, {true, -1, 0}, {true, 2, 0},
        {false, 0.25, 0}, {false, 0.5, 1},   {false, 0.99, 1}, {false, 1, 0}, {false, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, c.linear, c.x), c.expected) << c.linear << " " << c.x;
}

TEST(TransferCurveTest, SharedInputsMakeAVerticalStep) {
    auto curve = points({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}});
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, true, 0.5), 0.2);
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, true, 0.25), 0.1);
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, true, 0.75), 0.9);
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, false, 0.5), 0.8);
}

TEST(TransferCurveTest, DegenerateCurves) {
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate({}, true, 0.3), 0.3);
    auto single = points({{0.4, 0.7}});
    for (double x : {-1.0, 0.4, 3.0}) EXPECT_DOUBLE_EQ(TransferCurve::evaluate(single, true, x), 0.7);
    double nan = std::numeric_limits<double>::quiet_NaN();
    auto curve = points({{0, 0}, {1, 1}});
    EXPECT_TRUE(std::isnan(TransferCurve::evaluate(curve, true, nan)));
    EXPECT_DOUBLE_EQ(TransferCurve::evaluate(curve, false, nan), 0);
}

TEST(TransferCurveTest, StoredCoordinatesBeyondTheCapAreRefused) {
    const double cap = limits::maximumTransferCurveCoordinate;
    struct Case {
        double input;
        double output;
        const char* refusedKey;  // none: read
    };
    const Case cases[] = {{cap, -cap, nullptr},     {0.5, 0.25, nullptr},       {1e308, 0, "input"},
                          {-1e308, 0, "input"},     {0, 1e308, "output"},       {0, -cap * 2, "output"}};
    for (const Case& c : cases) {
        nlohmann::json stored = {{"id", UUID::random().uuidString()}, {"input", c.input}, {"output", c.output}};
        if (!c.refusedKey) {
            TransferCurvePoint point = decodeFromJSON<TransferCurvePoint>(stored);
            EXPECT_EQ(point.input, c.input);
            EXPECT_EQ(point.output, c.output);
            continue;
        }
        try {
            decodeFromJSON<TransferCurvePoint>(stored);
            ADD_FAILURE() << c.input << " " << c.output;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            ASSERT_FALSE(error.codingPath().empty());
            EXPECT_EQ(error.codingPath().back().stringValue, c.refusedKey);
        }
    }
}

}  // namespace
}  // namespace quillora
