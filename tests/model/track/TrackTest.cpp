#include "model/track/Track.h"

#include <gtest/gtest.h>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/modulation/TrackMacro.h"
#include "model/modulation/GlobalTime.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

TEST(TrackTest, ActiveChainFollowsTheRenderSideIndex) {
    auto track = Track::create();
    auto first = Chain::create();
    auto second = Chain::create();
    track->setModules({first, second});
    track->setActiveChainIndex(1);
    testing::settle();
    EXPECT_EQ(track->activeChain(), second.get());
    for (int outside : {2, -1}) {
        track->setActiveChainIndex(outside);
        testing::settle();
        EXPECT_EQ(track->activeChain(), nullptr) << outside;
    }
    EXPECT_FLOAT_EQ(track->fader()->inputValue(), 1.0f);
}

TEST(TrackTest, TakingChainsTellsThemTheirTrack) {
    auto track = Track::create();
    auto chain = Chain::create();
    track->setModules({chain});
    EXPECT_EQ(chain->parentTrack.lock(), track);
    EXPECT_EQ(chain->trackId, track->id);
    testing::settle();
}

TEST(TrackTest, AutoPlayMovesToTheNextChainAndWraps) {
    auto track = Track::create();
    track->setModules({Chain::create(), Chain::create(), Chain::create()});
    EXPECT_EQ(track->trackAutoPlay()->delegate().get(), static_cast<AutoPlayDelegate*>(track.get()));
    for (int expected : {1, 2, 0}) {
        track->autoPlayNext();
        EXPECT_EQ(track->activeChainIndex(), expected);
    }
    track->autoPlayNext();
    track->autoPlayReset();
    EXPECT_EQ(track->activeChainIndex(), 1);  // the reset waits for the main queue
    MainQueue::drain();
    EXPECT_EQ(track->activeChainIndex(), 0);
    testing::settle();
}

TEST(TrackTest, AutoPlayFollowsTheBeatAndTheFader) {
    auto project = Project::create();
    auto track = Track::create();
    track->setModules({Chain::create(), Chain::create()});
    testing::settle();  // the player's own first assignment of its mode lands on the main queue
    track->trackAutoPlay()->setPlayback(AutoPlayer::Playback::fourBars);
    testing::settle();
    // Four bars: one pick every 16 beats, the first at beat 16, not at the start.
    for (int beat = 0; beat <= 16; ++beat) {
        project->time().update(static_cast<float>(beat), 120, 0, 0);
        testing::runFrame([&] { track->updateAutoPlay(project.get()); });
        MainQueue::drain();
        EXPECT_EQ(track->activeChainIndex(), beat < 16 ? 0 : 1) << beat;
    }

    track->trackAutoPlay()->setPlayback(AutoPlayer::Playback::fader);
    testing::settle();
    track->fader()->setDefaultValue(0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        testing::runFrame([&] { track->updateAutoPlay(nullptr); });
        MainQueue::drain();
    }
    EXPECT_EQ(track->activeChainIndex(), 0) << "one pull to zero, one pick, wrapping after the last chain";
    testing::settle();
}

TEST(TrackTest, EnabledMacroCountIsClampedAndFillsTheList) {
    auto track = Track::create();
    track->setEnabledMacroCount(3);
    ASSERT_EQ(track->macros().size(), 3u);
    EXPECT_EQ(track->macros()[2]->name.get(), "Track Macro 3");
    EXPECT_FLOAT_EQ(track->macros()[0]->value()->inputValue(), 0.5f);
    EXPECT_FLOAT_EQ(*track->macros()[0]->value()->defaultValue, 0.5f);
    track->setEnabledMacroCount(1);
    EXPECT_EQ(track->macros().size(), 3u);
    track->setEnabledMacroCount(9);
    EXPECT_EQ(track->enabledMacroCount(), 5);
    EXPECT_EQ(track->macros().size(), 5u);
    track->setEnabledMacroCount(-2);
    EXPECT_EQ(track->enabledMacroCount(), 0);
    testing::waitForRenderWrites();
    EXPECT_EQ(track->cachedMacros(), track->macros());
    testing::settle();
}

TEST(TrackTest, DefaultNames) {
    struct Row {
        std::optional<TrackType> type;
        const char* name;
        bool isDefault;
    };
    const Row rows[] = {
        {TrackType::laser, "Laser 12", true},  {TrackType::laser, "Laser 1a", false},
        {TrackType::laser, "Laser", true},     {TrackType::laser, "Laser ", false},
        {TrackType::threeD, "3D 2", true},     {TrackType::effectBus, "Effect Bus", true},
        {TrackType::video, "Layer 4", true},   {TrackType::video, "Effect Bus", false},
        {std::nullopt, "Track 3", true},       {std::nullopt, "Track", true},
        {std::nullopt, "New Track", true},     {std::nullopt, "Track 3b", false},
        {std::nullopt, "Layer", false},        {TrackType::geometry, "Track 7", true},
    };
    for (const Row& row : rows) {
        auto track = Track::create();
        track->trackType = row.type;
        track->name = std::string(row.name);
        EXPECT_EQ(track->hasDefaultName(), row.isDefault) << row.name;
    }
}

TEST(TrackTest, ModsMarkGlobalChannelsAndColour) {
    struct Row {
        ParameterSource source;
        int64_t channel;
        int marked;  // 1 … 8, 0 for none
    };
    const Row rows[] = {
        {ParameterSource::global, 0, 1}, {ParameterSource::global, 7, 8}, {ParameterSource::global, 8, 0},
        {ParameterSource::global, -1, 0}, {ParameterSource::color, 5, 1}, {ParameterSource::chainMacro, 0, 0},
    };
    for (const Row& row : rows) {
        auto payload = std::make_shared<testing::FakeRendererPayload>();
        auto value = FloatValue::create(0.5f);
        value->setMap(ParameterSourceData(row.source, row.channel));
        payload->parameters.push_back(value);
        Track::Mods mods = Track::modsForEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, payload)});
        Track::Mods expected;
        if (row.marked) expected.global(static_cast<size_t>(row.marked - 1)) = true;
        EXPECT_EQ(mods, expected) << row.channel;
        EXPECT_FALSE(mods.feedback);
    }
    testing::settle();

    Track::Mods a;
    a.feedback = true;
    Track::Mods b;
    b.global4 = true;
    a.formUnion(b);
    EXPECT_TRUE(a.feedback && a.global4 && !a.global1);
}

std::shared_ptr<VideoEffect> slotMappedTo(ParameterSource source, int64_t channel) {
    auto payload = std::make_shared<testing::FakeRendererPayload>();
    auto value = FloatValue::create(0.5f);
    value->setMap(ParameterSourceData(source, channel));
    payload->parameters.push_back(value);
    return testing::slotWith(ISFRenderWrapper::Kind::isf, payload);
}

TEST(TrackTest, ActiveModsComeFromTheMainAndPostFeedbackLists) {
    auto track = Track::create();
    auto first = Chain::createWithEffects({slotMappedTo(ParameterSource::global, 2)});
    auto second = Chain::create();
    second->postFeedback = Chain::EffectList{slotMappedTo(ParameterSource::globalSequencer, 0),
                                             slotMappedTo(ParameterSource::globalSequencer, 8)};
    second->preFeedback = Chain::EffectList{slotMappedTo(ParameterSource::global, 5),
                                            slotMappedTo(ParameterSource::globalSequencer, 3)};
    second->isFeedback = true;
    track->setModules({first, second});
    track->refreshActiveMods();

    Track::Mods mods;
    mods.global3 = true;
    mods.feedback = true;
    EXPECT_EQ(track->activeMods(), mods) << "the pre-feedback list is not scanned";
    Track::GlobalSequencers sequencers;
    sequencers.seq1 = true;
    EXPECT_EQ(track->activeGlobalSequencers(), sequencers);

    Track::GlobalSequencers more;
    more.seq8 = true;
    sequencers.formUnion(more);
    EXPECT_TRUE(sequencers.seq1 && sequencers.seq8 && !sequencers.seq2);
    testing::settle();
}

TEST(TrackTest, ChainTriggersReportEachChangeOfTheRenderValue) {
    auto track = Track::create();
    auto chain = Chain::create();
    track->setModules({chain});
    testing::settle();
    EXPECT_TRUE(chain->trigger->isMomentary);
    bool previous = false;
    int reported = 0;
    for (bool press : {false, true, false, false, true}) {
        if (press) chain->trigger->toggle();
        testing::settle();
        testing::runFrame([&] {
            auto changed = track->updateChainTriggers(nullptr);
            bool value = chain->trigger->cachedRenderValue();
            EXPECT_EQ(changed.size(), value != previous ? 1u : 0u);
            EXPECT_EQ(chain->lastTriggerState, value);
            reported += static_cast<int>(changed.size());
            previous = value;
        });
    }
    EXPECT_GE(reported, 2);
}

}  // namespace
}  // namespace quillora
