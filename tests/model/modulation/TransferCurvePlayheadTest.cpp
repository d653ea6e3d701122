#include "model/modulation/TransferCurvePlayhead.h"

#include <gtest/gtest.h>

#include "platform/clock/RenderClock.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

TEST(TransferCurvePlayheadTest, PublishesAboutEverySecondFrameAtSixtyPerSecond) {
    auto playhead = std::make_shared<TransferCurvePlayhead>();
    MainQueue::drain();
    int published = 0;
    auto subscription = playhead->input.sink([&](const double&) { ++published; });
    for (int frame = 0; frame < 60; ++frame) {
        RenderClock::setFixedTimeForTesting(1000 + frame / 59.5);  // a frame rate just under 60
        playhead->push(0.01 * (frame + 1));
    }
    RenderClock::setFixedTimeForTesting(-1);
    MainQueue::drain();
    EXPECT_GE(published, 29);
    EXPECT_LE(published, 31);

    // An unchanged input is not published again.
    published = 0;
    RenderClock::setFixedTimeForTesting(2000);
    playhead->push(playhead->input.get());
    RenderClock::setFixedTimeForTesting(-1);
    MainQueue::drain();
    EXPECT_EQ(published, 0);
}

}  // namespace
}  // namespace quillora
