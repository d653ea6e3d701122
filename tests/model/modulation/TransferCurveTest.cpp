#include "model/modulation/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace quillora
