#include "model/sources/OSCValueTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quillora {
namespace {

double fakeNow = 0;
double readFakeNow() { return fakeNow; }

class OSCValueTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.removeAllForTesting();
        table.setClockForTesting(&readFakeNow);
    }
    void TearDown() override {
        table.removeAllForTesting();
        table.setClockForTesting(nullptr);
    }
    OSCValueTable& table = OSCValueTable::shared();
};

TEST_F(OSCValueTableTest, NothingReceivedReadsAsNone) {
    EXPECT_FALSE(table.valueForAddress("/a").has_value());
    table.setScale("/a", {0, 10, 0});
    EXPECT_FALSE(table.valueForAddress("/a").has_value());
}

TEST_F(OSCValueTableTest, ScalesByTheInputRangeAndClamps) {
    struct Case {
        float raw;
        OSCAddressScale scale;
        float expected;
    };
    const Case cases[] = {
        {5, {0, 10, 0}, 0.5f},  {-3, {0, 10, 0}, 0},    {30, {0, 10, 0}, 1},
        {2, {10, 0, 0}, 0.8f},  {7, {3, 3, 0}, 7},      // an empty range passes the raw value
    };
    for (const Case& c : cases) {
        table.setRawValue("/x", c.raw);
        table.setScale("/x", c.scale);
        EXPECT_FLOAT_EQ(*table.valueForAddress("/x"), c.expected) << c.raw;
    }
    table.removeScale("/x");
    table.setRawValue("/x", 30);
    EXPECT_FLOAT_EQ(*table.valueForAddress("/x"), 30);  // no scale: raw and unclamped
}

TEST_F(OSCValueTableTest, SmoothingAdvancesWithTheTimeBetweenReads) {
    table.setRawValue("/s", 0);
    table.setScale("/s", {0, 1, 100});
    fakeNow = 10;
    EXPECT_FLOAT_EQ(*table.valueForAddress("/s"), 0);  // the first read is the target itself
    table.setRawValue("/s", 1);
    EXPECT_FLOAT_EQ(*table.valueForAddress("/s"), 0);  // no time passed
    fakeNow = 10.1;
    EXPECT_NEAR(*table.valueForAddress("/s"), 1 - std::exp(-1.0), 1e-5);
}

TEST_F(OSCValueTableTest, NonFiniteNumbersAreRefused) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        table.setRawValue("/n", 0.25f);
        table.setRawValue("/n", bad);
        EXPECT_EQ(table.rawValue("/n"), std::optional<float>(0.25f)) << bad;
        table.setRawValue("/fresh", bad);
        EXPECT_FALSE(table.valueForAddress("/fresh")) << bad;

        // A scale with a non-finite field leaves the one before in place.
        table.setScale("/n", {0, 1, 0});
        for (OSCAddressScale scale : {OSCAddressScale{bad, 1, 0}, OSCAddressScale{0, bad, 0}, OSCAddressScale{0, 1, bad}})
            table.setScale("/n", scale);
        table.replaceScales({{"/n", OSCAddressScale{0, bad, 0}}});
        EXPECT_FLOAT_EQ(*table.valueForAddress("/n"), 0.25f) << bad;
    }
    // A range too wide for a float divides infinity by infinity: that reads as the low end.
    table.setRawValue("/wide", 3e38f);
    table.setScale("/wide", {-3e38f, 3e38f, 0});
    EXPECT_FLOAT_EQ(*table.valueForAddress("/wide"), 0);
}

TEST_F(OSCValueTableTest, SmoothingSurvivesAClockThatStepsBack) {
    table.setRawValue("/s", 0.5f);
    table.setScale("/s", {0, 1, 1});
    fakeNow = 100;
    EXPECT_FLOAT_EQ(*table.valueForAddress("/s"), 0.5f);
    fakeNow = 0;
    EXPECT_FLOAT_EQ(*table.valueForAddress("/s"), 0.5f);
    table.setRawValue("/s", 1);
    fakeNow = 10;
    EXPECT_FLOAT_EQ(*table.valueForAddress("/s"), 1);
}

}  // namespace
}  // namespace quillora
