#include "model/chain/AutoPlayer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayDelegate.h"
#include "model/sources/TransportStamp.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

struct CountingDelegate : AutoPlayDelegate {
    int nexts = 0;
    int resets = 0;
    void autoPlayNext() override { ++nexts; }
    void autoPlayReset() override { ++resets; }
};

std::shared_ptr<AutoPlayer> playerWith(AutoPlayer::Playback playback, const std::shared_ptr<CountingDelegate>& delegate) {
    auto player = AutoPlayer::create();
    player->setDelegate(delegate);
    player->setPlayback(playback);
    testing::waitForRenderWrites();
    return player;
}

// 120 beats per minute at 60 frames per second: the continuous time grows by 1/32 per beat.
float continuousTimeAtBeat(double beat) { return static_cast<float>(beat / 32.0); }

TEST(AutoPlayerTest, ModesHaveTheirRawStringsNamesAndFactors) {
    struct Row {
        AutoPlayer::Playback playback;
        const char* raw;
        const char* name;
        int factor;
    };
    const Row rows[] = {
        {AutoPlayer::Playback::none, "none", "No autoplay", 0},
        {AutoPlayer::Playback::fader, "fader", "Fader", 0},
        {AutoPlayer::Playback::thirtyTwoBars, "thirtyTwoBars", "32 Bars", 2},
        {AutoPlayer::Playback::sixteenBars, "sixteenBars", "16 Bars", 4},
        {AutoPlayer::Playback::eightBars, "eightBars", "8 Bars", 8},
        {AutoPlayer::Playback::fourBars, "fourBars", "4 Bars", 16},
        {AutoPlayer::Playback::twoBars, "twoBars", "2 Bars", 32},
        {AutoPlayer::Playback::oneBar, "oneBar", "1 Bar", 64},
        {AutoPlayer::Playback::oneTwo, "oneTwo", "1/2", 128},
        {AutoPlayer::Playback::oneFourth, "oneFourth", "1/4", 256},
        {AutoPlayer::Playback::oneEight, "oneEight", "1/8", 512},
        {AutoPlayer::Playback::oneSixteen, "oneSixteen", "1/16", 1024},
    };
    ASSERT_EQ(std::size(rows), AutoPlayer::allPlaybacks.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(AutoPlayer::allPlaybacks[i], row.playback);
        EXPECT_EQ(AutoPlayer::rawValue(row.playback), row.raw);
        EXPECT_EQ(AutoPlayer::displayName(row.playback), row.name);
        EXPECT_EQ(AutoPlayer::playbackFromRawValue(row.raw), row.playback);
        auto multiplier = AutoPlayer::timeMultiplier(row.playback);
        EXPECT_EQ(multiplier ? static_cast<int>(factor(*multiplier)) : 0, row.factor) << row.raw;
    }
    EXPECT_EQ(AutoPlayer::playbackFromRawValue("FourBars"), std::nullopt);
}

TEST(AutoPlayerTest, CreationAssignsTheModeAtOnceOnBothSides) {
    MainQueue::drain();
    auto player = AutoPlayer::create(AutoPlayer::Playback::oneBar);
    const nlohmann::json expected = nlohmann::json::parse(R"({"playback":"oneBar","multiplier":64})");
    auto check = [&](const char* when) {
        EXPECT_EQ(player->playback(), AutoPlayer::Playback::oneBar) << when;
        EXPECT_EQ(player->threadedPlayback(), AutoPlayer::Playback::oneBar) << when;
        EXPECT_TRUE(player->isTimeActive()) << when;
        EXPECT_EQ(encodeToJSON(*player), expected) << when;
    };
    check("in the turn that created it");
    MainQueue::drain();
    testing::waitForRenderWrites();
    check("once the queues ran");
}

TEST(AutoPlayerTest, RenderSideFollowsTheModeOnlyAfterTheWriteQueueRan) {
    auto player = AutoPlayer::create();
    {
        testing::HeldFrame frame;
        player->setPlayback(AutoPlayer::Playback::eightBars);
        EXPECT_FALSE(player->isTimeActive());
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_TRUE(player->isTimeActive());
    EXPECT_EQ(player->threadedPlayback(), AutoPlayer::Playback::eightBars);
    EXPECT_EQ(player->multiplier(), TimeMultiplier::x8);
}

TEST(AutoPlayerTest, FourBarsAt120BpmPicksEverySixteenBeatsNotAtTheStart) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::fourBars, delegate);
    std::vector<double> pickBeats;
    for (int frame = 0; frame <= 60 * 20; ++frame) {  // 20 seconds, 40 beats
        double beat = frame / 30.0;
        player->updateStep(continuousTimeAtBeat(beat));
        MainQueue::drain();
        if (delegate->nexts > static_cast<int>(pickBeats.size())) pickBeats.push_back(beat);
    }
    ASSERT_EQ(pickBeats.size(), 2u);
    EXPECT_NEAR(pickBeats[0], 16.0, 1.0 / 30.0 + 1e-9);
    EXPECT_NEAR(pickBeats[1], 32.0, 1.0 / 30.0 + 1e-9);
}

TEST(AutoPlayerTest, StepChangesDecidePicks) {
    // (continuous time, expected step, picks so far) for oneBar: factor 64, one step per half beat.
    struct Row {
        float time;
        int64_t step;
        int picks;
    };
    const Row rows[] = {
        {0.0f, 0, 0},           // starts at step 0: no pick
        {3.0f / 64, 3, 0},      // forward
        {8.0f / 64, 0, 1},      // wraps to step 0: pick
        {8.5f / 64, 0, 1},      // same step: nothing
        {13.0f / 64, 5, 1},     // jump forward
        {2.0f / 64, 2, 1},      // backwards to a step other than 0: nothing
        {16.0f / 64, 0, 2},     // landing on 0 from elsewhere: pick
        {-3.0f / 64, -3, 2},    // negative time keeps the sign of the dividend
    };
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::oneBar, delegate);
    for (const Row& row : rows) {
        player->updateStep(row.time);
        MainQueue::drain();
        EXPECT_EQ(player->currentStep(), row.step) << row.time;
        EXPECT_EQ(delegate->nexts, row.picks) << row.time;
    }
}

TEST(AutoPlayerTest, TransportRestartResetsAndCancelsAPendingPick) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::oneBar, delegate);
    player->updateStep(3.0f / 64);
    player->updateStep(8.0f / 64);  // schedules a pick, not yet run
    incrementTransportRestartStamp();
    player->updateStep(9.0f / 64);
    EXPECT_EQ(delegate->resets, 1);
    EXPECT_EQ(player->currentStep(), 0);
    MainQueue::drain();
    EXPECT_EQ(delegate->nexts, 0);
    player->updateStep(0.0f);  // step 0 right after the restart: no pick
    MainQueue::drain();
    EXPECT_EQ(delegate->nexts, 0);
}

TEST(AutoPlayerTest, AStepShorterThanAFrameCanPassUnseen) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::oneSixteen, delegate);
    // One and a half steps per frame: steps 0, 1, 3, 4, 6, 7, then 9 (step 1), so the step 0
    // of the second cycle falls between two frames and brings no pick.
    for (int frame = 0; frame < 7; ++frame) player->updateStep(1.5f * static_cast<float>(frame) / 1024.0f);
    MainQueue::drain();
    EXPECT_EQ(player->currentStep(), 1);
    EXPECT_EQ(delegate->nexts, 0);
}

TEST(AutoPlayerTest, FaderModePicksOncePerPullToZero) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::fader, delegate);
    EXPECT_FALSE(player->isTimeActive());
    auto track = Track::create();
    auto frameAt = [&](float fader) {
        track->fader()->setDefaultValue(fader);
        player->updateFader(*track);
        MainQueue::drain();
    };
    for (int i = 0; i < 5; ++i) frameAt(0.0f);
    EXPECT_EQ(delegate->nexts, 1);
    frameAt(-0.5f);  // negative changes nothing
    frameAt(0.0f);
    EXPECT_EQ(delegate->nexts, 1);
    frameAt(0.5f);
    frameAt(0.0f);
    EXPECT_EQ(delegate->nexts, 2);

    // Leaving fader mode keeps the toggle: back in it at zero, nothing until the fader rises.
    player->setPlayback(AutoPlayer::Playback::none);
    testing::waitForRenderWrites();
    frameAt(0.0f);
    player->setPlayback(AutoPlayer::Playback::fader);
    testing::waitForRenderWrites();
    frameAt(0.0f);
    EXPECT_EQ(delegate->nexts, 2);
    frameAt(1.0f);
    frameAt(0.0f);
    EXPECT_EQ(delegate->nexts, 3);
}

TEST(AutoPlayerTest, AReleasedDelegateMakesPicksDoNothing) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto player = playerWith(AutoPlayer::Playback::oneBar, delegate);
    delegate.reset();
    player->updateStep(3.0f / 64);
    player->updateStep(8.0f / 64);
    MainQueue::drain();
    EXPECT_EQ(player->currentStep(), 0);
    incrementTransportRestartStamp();
    player->updateStep(1.0f / 64);
    EXPECT_EQ(player->pickGeneration(), 1);
}

TEST(AutoPlayerTest, StoredForm) {
    MainQueue::drain();
    auto unknown = decodeFromBytes<std::shared_ptr<AutoPlayer>>(R"({"playback":"threeBars","multiplier":null})");
    testing::waitForRenderWrites();
    EXPECT_EQ(unknown->playback(), AutoPlayer::Playback::none);
    EXPECT_FALSE(unknown->isTimeActive());

    auto twoBars = decodeFromBytes<std::shared_ptr<AutoPlayer>>(R"({"playback":"twoBars","multiplier":32})");
    testing::waitForRenderWrites();
    EXPECT_EQ(twoBars->playback(), AutoPlayer::Playback::twoBars);
    EXPECT_TRUE(twoBars->isTimeActive());
    EXPECT_EQ(twoBars->multiplier(), TimeMultiplier::x32);
    EXPECT_EQ(encodeToJSON(*twoBars), nlohmann::json::parse(R"({"playback":"twoBars","multiplier":32})"));

    auto none = AutoPlayer::create();
    EXPECT_EQ(encodeToJSON(*none), nlohmann::json::parse(R"({"playback":"none","multiplier":null})"));

    auto broken = decodeFromBytes<std::shared_ptr<AutoPlayer>>(R"({"playback":7,"multiplier":5})");
    testing::waitForRenderWrites();
    EXPECT_EQ(broken->playback(), AutoPlayer::Playback::none);
    EXPECT_EQ(broken->multiplier(), std::nullopt);

    EXPECT_THROW(decodeFromBytes<std::shared_ptr<AutoPlayer>>("[]"), DecodingError);
}

TEST(AutoPlayerTest, ReadingPublishesTheStoredMultiplierOnce) {
    // A multiplier that the mode does not give is kept as stored, now and after the queues ran.
    const char* rows[] = {
        R"({"playback":"none","multiplier":64})",
        R"({"playback":"oneBar","multiplier":2})",
        R"({"playback":"fader","multiplier":1024})",
        R"({"playback":"fourBars","multiplier":null})",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        const nlohmann::json stored = nlohmann::json::parse(row);
        auto player = decodeFromJSON<std::shared_ptr<AutoPlayer>>(stored);
        EXPECT_EQ(encodeToJSON(*player), stored) << "written in the turn that read it";
        MainQueue::drain();
        testing::waitForRenderWrites();
        EXPECT_EQ(encodeToJSON(*player), stored) << "written once the queues ran";
        EXPECT_EQ(player->threadedPlayback(), player->playback());
    }
}

}  // namespace
}  // namespace quillora
