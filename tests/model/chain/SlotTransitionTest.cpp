#include "model/chain/SlotTransition.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(SlotTransitionTest, ACutIsCompleteAndShowsTheCurveEnd) {
    for (double duration : {0.0, -1.0}) {
        SlotTransition cut{duration, SlotEasing::easeIn, 0.2};
        EXPECT_TRUE(cut.isComplete());
        EXPECT_EQ(cut.easedFraction(), 1.0f);
    }
}

TEST(SlotTransitionTest, FractionIsClampedThroughTheEasing) {
    SlotTransition running{2.0, SlotEasing::easeIn, 0.5};
    EXPECT_FALSE(running.isComplete());
    EXPECT_FLOAT_EQ(running.easedFraction(), 0.25f);
    running.fraction = -0.3;
    EXPECT_EQ(running.easedFraction(), 0.0f);
    running.fraction = 1.7;
    EXPECT_TRUE(running.isComplete());
    EXPECT_EQ(running.easedFraction(), 1.0f);
}

}  // namespace
}  // namespace quillora
