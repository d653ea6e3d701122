#include "model/chain/SlotEasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

TEST(SlotEasingTest, CurvesAtKnownPoints) {
    struct Row {
        SlotEasing easing;
        float x;
        float expected;
    };
    for (Row row : {
             Row{SlotEasing::linear, 0.3f, 0.3f},
             Row{SlotEasing::easeIn, 0.5f, 0.25f},
             Row{SlotEasing::easeOut, 0.5f, 0.75f},
             Row{SlotEasing::easeInOut, 0.25f, 0.125f},
             Row{SlotEasing::easeInOut, 0.75f, 0.875f},
             Row{SlotEasing::cubicInOut, 0.25f, 0.0625f},
             Row{SlotEasing::cubicInOut, 0.75f, 0.9375f},
             Row{SlotEasing::expoInOut, 0.25f, 0.015625f},
             Row{SlotEasing::expoInOut, 0.5f, 0.5f},
             Row{SlotEasing::bounce, 0.5f, 0.234375f},
             Row{SlotEasing::logarithmic, 0.0f, 0.0f},
             Row{SlotEasing::exponential, 0.0f, 0.0f},
         })
        EXPECT_NEAR(apply(row.easing, row.x), row.expected, 1e-6f) << rawValue(row.easing) << " at " << row.x;
}

TEST(SlotEasingTest, InputsOutsideTheRangeAreClamped) {
    for (SlotEasing easing : allSlotEasings) {
        float atZero = apply(easing, 0.0f);
        float atOne = apply(easing, 1.0f);
        EXPECT_EQ(apply(easing, -0.5f), atZero) << rawValue(easing);
        EXPECT_EQ(apply(easing, std::numeric_limits<float>::quiet_NaN()), atZero) << rawValue(easing);
        EXPECT_EQ(apply(easing, 3.0f), atOne) << rawValue(easing);
        EXPECT_NEAR(atOne, 1.0f, 1e-5f) << rawValue(easing);
        EXPECT_NEAR(atZero, 0.0f, 1e-5f) << rawValue(easing);
    }
    // These reach their ends exactly.
    for (SlotEasing easing : {SlotEasing::linear, SlotEasing::easeIn, SlotEasing::easeOut, SlotEasing::easeInOut,
                              SlotEasing::cubicInOut, SlotEasing::expoInOut}) {
        EXPECT_EQ(apply(easing, 0.0f), 0.0f) << rawValue(easing);
        EXPECT_EQ(apply(easing, 1.0f), 1.0f) << rawValue(easing);
    }
}

TEST(SlotEasingTest, RawTextsRoundTrip) {
    for (SlotEasing easing : allSlotEasings) EXPECT_EQ(slotEasingFromRawValue(rawValue(easing)), easing);
    EXPECT_EQ(slotEasingFromRawValue("EaseIn"), std::nullopt);
    EXPECT_EQ(slotEasingFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace quillora
