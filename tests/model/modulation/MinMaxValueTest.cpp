#include "model/modulation/MinMaxValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// Applies an edit and waits until its thread copy reached the render side.
template <class Edit>
void edit(MinMaxValue&, Edit&& change) {
    change();
    testing::waitForRenderQueue();
}

TEST(MinMaxValueTest, DefaultsPassTheInputThrough) {
    auto shaper = MinMaxValue::create();
    EXPECT_NEAR(shaper->apply(0.3f), 0.3f, 1e-6);
    EXPECT_GT(shaper->apply(1.0f), 0.9999f);  // just below 1: it does not wrap to 0
    EXPECT_LT(shaper->apply(1.0f), 1.0f);
}

TEST(MinMaxValueTest, WindowRangeOffsetAndInvert) {
    struct Case {
        float min, max, tMin, tMax, offset;
        bool invert;
        float input, expected;
    };
    const Case cases[] = {
        {0.2f, 0.8f, 0, 1, 0, false, 0.5f, 0.5f},     {0.2f, 0.8f, 0, 1, 0, false, 0, 0.2f},
        {0.2f, 0.8f, 0, 1, 0.5f, false, 0.8f, 0.18f}, {0, 1, 0.4f, 0.6f, 0, false, 0.5f, 0.5f},
        {0, 1, 0.4f, 0.6f, 0, false, 0.3f, 0},        {0, 1, 0.4f, 0.6f, 0, false, 0.9f, 1},
        {0, 1, 0, 1, 0, true, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        auto shaper = MinMaxValue::create();
        edit(*shaper, [&] {
            shaper->setMinValue(c.min);
            shaper->setMaxValue(c.max);
            shaper->setTresholdMin(c.tMin);
            shaper->setTresholdMax(c.tMax);
            shaper->setOffset(c.offset);
            shaper->setInvertValue(c.invert);
        });
        EXPECT_NEAR(shaper->apply(c.input), c.expected, 1e-5) << c.input;
        EXPECT_NEAR(shaper->mapValue(c.input), c.expected, 1e-5) << c.input;
    }
}

TEST(MinMaxValueTest, InputSmoothingKeepsTheRemainingDistanceAtFrameRate) {
    auto shaper = MinMaxValue::create();
    edit(*shaper, [&] { shaper->setSmoothingActive(true); });
    RenderClock::setFixedTimeForTesting(100);
    shaper->apply(0);
    RenderClock::setFixedTimeForTesting(100 + 1.0 / 60);
    float first = shaper->apply(1);
    float keep = std::exp(-1000.0f / 60 / 40);
    EXPECT_NEAR(first, 1 - keep, 1e-4);
    RenderClock::setFixedTimeForTesting(100 + 1.0 / 60 + 1.0 / 30);  // a slow frame counts as 1/60 s
    EXPECT_NEAR(shaper->apply(1), 1 - keep * keep, 1e-4);
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(MinMaxValueTest, WrapSmoothingGoesUpThroughOne) {
    auto shaper = MinMaxValue::create();
    edit(*shaper, [&] {
        shaper->setSmoothingActive(true);
        shaper->setSmoothWrap(true);
    });
    RenderClock::setFixedTimeForTesting(50);
    // Settle at 0.9 with an immediate time constant, then slow it down.
    shaper->smoothRise().resetValue(0);
    shaper->smoothFall().resetValue(0);
    shaper->apply(0.9f);
    shaper->smoothRise().resetValue(0.08f);
    RenderClock::setFixedTimeForTesting(50 + 1.0 / 60);
    float moved = shaper->apply(0.1f);
    EXPECT_TRUE(moved > 0.9f || moved < 0.1f) << moved;
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(MinMaxValueTest, IntegrationRunsThePhaseByTheInput) {
    auto shaper = MinMaxValue::create();
    edit(*shaper, [&] { shaper->setIntegrateActive(true); });
    RenderClock::setFixedTimeForTesting(20);
    EXPECT_FLOAT_EQ(shaper->apply(1), 0);  // the first frame only starts the clock
    RenderClock::setFixedTimeForTesting(20.1);
    EXPECT_NEAR(shaper->apply(1), 0.025f, 1e-5);
    RenderClock::setFixedTimeForTesting(20.2);
    EXPECT_NEAR(shaper->apply(1), 0.05f, 1e-5);
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(MinMaxValueTest, StoredFormClampsTimesAndRates) {
    auto shaper = decodeFromBytes<std::shared_ptr<MinMaxValue>>(
        R"({"smooth_rise":800,"integrate_rate":20,"integrate_drift":3,"min_value":0.1})");
    EXPECT_FLOAT_EQ(shaper->smoothRise().inputValue(), 1);
    EXPECT_FLOAT_EQ(shaper->smoothFall().inputValue(), 40.0f / 500);
    EXPECT_FLOAT_EQ(shaper->integrateRate().inputValue(), 1);
    EXPECT_FLOAT_EQ(shaper->integrateDrift().inputValue(), 1);
    EXPECT_FLOAT_EQ(shaper->minValue(), 0.1f);
    auto negative = decodeFromBytes<std::shared_ptr<MinMaxValue>>(R"({"integrate_rate":-1})");
    EXPECT_FLOAT_EQ(negative->integrateRate().inputValue(), 0);

    auto copy = decodeFromJSON<std::shared_ptr<MinMaxValue>>(encodeToJSON(shaper));
    EXPECT_EQ(encodeToJSON(copy), encodeToJSON(shaper));

    try {
        decodeFromBytes<std::shared_ptr<MinMaxValue>>(R"({"integrate_shape":12})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Wrong type for MINMAX");
    }
}

TEST(MinMaxValueTest, InterfaceCopyIsThrottledToThirtyPerSecondWhileShown) {
    auto shaper = MinMaxValue::create();
    MainQueue::drain();
    shaper->apply(0.3f);
    EXPECT_EQ(MainQueue::drain(), 0);  // no view shows it: nothing is posted
    EXPECT_FLOAT_EQ(shaper->readOutputValue(), 0);
    shaper->addObserver();
    EXPECT_NEAR(shaper->readOutputValue(), 0.3f, 1e-6);  // a new view starts from the current output
    RenderClock::setFixedTimeForTesting(1000);
    shaper->apply(0.5f);
    RenderClock::setFixedTimeForTesting(1000.01);
    shaper->apply(0.6f);  // within 1/30 s: left to the delayed update
    MainQueue::drain();
    EXPECT_NEAR(shaper->readOutputValue(), 0.5f, 1e-6);
    RenderClock::setFixedTimeForTesting(1000.1);
    shaper->apply(0.7f);
    MainQueue::drain();
    EXPECT_NEAR(shaper->readOutputValue(), 0.7f, 1e-6);
    RenderClock::setFixedTimeForTesting(-1);
}

}  // namespace
}  // namespace quillora
