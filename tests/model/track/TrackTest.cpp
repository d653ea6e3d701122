#include "model/track/Track.h"

#include <fstream>
#include <set>
#include <thread>
#include <atomic>

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/global/AnalyticsClient.h"
#include "model/global/AnalyticsManager.h"
#include "model/modulation/TrackMacro.h"
#include "model/modulation/GlobalTime.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/parameters/Parameter.h"
#include "model/modulation/KeyboardMappingMode.h"
#include "model/modulation/KeyboardStateManager.h"
#include "model/project/Project.h"
#include "model/sources/OSCValueTable.h"
#include "model/track/ISFFeedback.h"
#include "model/track/TrackDecodeDepth.h"
#include "model/track/TrackMomentaryButton.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/ChainMacro.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/input/InputEventMonitor.h"
#include "platform/clock/RenderClock.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"
#include "tests/support/LogCapture.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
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
        MainQueue::drain();
        EXPECT_EQ(track->activeChainIndex(), expected);
    }
    track->autoPlayNext();
    track->autoPlayReset();
    EXPECT_EQ(track->activeChainIndex(), 0) << "both picks wait for the main queue";
    MainQueue::drain();
    EXPECT_EQ(track->activeChainIndex(), 0);
    EXPECT_EQ(track->activeChainIndexCache.get(), 0);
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

TEST(TrackTest, TransitionStateReadsTheOneCaseKeyAmongOthers) {
    using State = Track::TransitionState;
    struct Row {
        const char* stored;
        std::optional<State> read;  // none: refused with the key-count message
    };
    const Row rows[] = {
        {R"({"idle":{}})", State::idle},
        {R"({"crossfading":{"ignored":1}})", State::crossfading},
        {R"({"crossfading":{},"extra":3})", State::crossfading},
        {R"({"extra":{},"idle":{}})", State::idle},
        {R"({})", std::nullopt},
        {R"({"extra":{}})", std::nullopt},
        {R"({"idle":{},"crossfading":{}})", std::nullopt},
    };
    for (const Row& row : rows) {
        nlohmann::json stored = nlohmann::json::parse(row.stored);
        if (row.read) {
            EXPECT_EQ(decodeFromJSON<State>(stored), *row.read) << row.stored;
            continue;
        }
        try {
            decodeFromJSON<State>(stored);
            ADD_FAILURE() << row.stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << row.stored;
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << row.stored;
        }
    }
    EXPECT_THROW(decodeFromJSON<State>(nlohmann::json::parse(R"({"idle":[]})")), DecodingError);
    EXPECT_EQ(encodeToJSON(State::crossfading), nlohmann::json::parse(R"({"crossfading":{}})"));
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


nlohmann::json fixture(const std::string& name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/track/" + name);
    return nlohmann::json::parse(file);
}

std::shared_ptr<Track> read(const nlohmann::json& stored) {
    auto track = decodeFromJSON<std::shared_ptr<Track>>(stored);
    testing::settle();
    return track;
}

// --- creation

TEST(TrackTest, DesignatedInitialiserPicksNoTypeColourAndMapsTheMixToTheFader) {
    const std::set<TrackColor> neverPicked{TrackColor::red, TrackColor::orange, TrackColor::yellow,
                                           TrackColor::emerald, TrackColor::blue};
    for (int round = 0; round < 40; ++round) {
        auto track = Track::create();
        EXPECT_FALSE(neverPicked.contains(track->color.get())) << rawValue(track->color.get());
        EXPECT_EQ(track->colorNuance.get(), 0);
    }
    auto bus = Track::create({}, true, true);
    EXPECT_EQ(bus->trackType.get(), TrackType::effectBus);
    EXPECT_EQ(bus->mixer()->blendMode.get(), ISFMixer::BlendMode::max);
    EXPECT_TRUE(bus->mixer()->blackOut()->isOn());
    EXPECT_TRUE(bus->isMasterTrack);
    ASSERT_TRUE(bus->mixer()->dryWet()->map().has_value());
    EXPECT_EQ(bus->mixer()->dryWet()->map()->source, ParameterSource::fader);
    EXPECT_FALSE(Track::create()->mixer()->blackOut()->isOn());
    testing::settle();
}

TEST(TrackTest, NewTracksFromNothingOrFromOneSlot) {
    auto track = Track::createDefault();
    EXPECT_EQ(track->name.get(), "New Track");
    ASSERT_EQ(track->modules().size(), 1u);
    EXPECT_EQ(track->modules()[0]->name.get(), "Chain 1");
    EXPECT_TRUE(track->modules()[0]->isExpanded.get());
    EXPECT_EQ(track->modules()[0]->parentTrack.lock(), track);
    EXPECT_EQ(track->color.get(), TrackColor::blue);
    EXPECT_EQ(track->trackType.get(), std::nullopt);
    EXPECT_EQ(track->cachedTrackType(), std::nullopt);
    EXPECT_FALSE(track->isMasterTrack);
    EXPECT_EQ(track->fader()->inputValue(), 1.0f);
    EXPECT_EQ(track->crossfadeDuration.get(), 0.5f);
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::mixBO);
    EXPECT_EQ(track->mixer()->blendMode.get(), ISFMixer::defaultLayerBlendMode());
    EXPECT_FALSE(track->mixer()->blackOut()->isOn());
    EXPECT_EQ(track->cachedOutputMapping(), track->outputMapping());
    EXPECT_EQ(track->cachedModules(), track->modules());

    const std::set<TrackColor> drawn{TrackColor::green, TrackColor::indigo, TrackColor::violet, TrackColor::brown,
                                     TrackColor::gray,  TrackColor::pink,   TrackColor::cyan};
    for (bool bus : {true, false}) {
        auto slot = testing::slotWith(ISFRenderWrapper::Kind::isf, std::make_shared<testing::FakeRendererPayload>());
        auto built = Track::createWithEffect(slot, bus, false);
        EXPECT_EQ(built->name.get(), "Track") << "the caller names it";
        ASSERT_EQ(built->modules().size(), 1u);
        EXPECT_EQ(built->modules()[0]->name.get(), slot->name());
        EXPECT_EQ(built->modules()[0]->videoEffects.get(), Chain::EffectList{slot});
        EXPECT_EQ(built->trackType.get(), bus ? TrackType::effectBus : TrackType::layer);
        EXPECT_EQ(built->mixer()->blendMode.get(), bus ? ISFMixer::BlendMode::max : ISFMixer::defaultLayerBlendMode());
        EXPECT_EQ(built->mixer()->blackOut()->isOn(), bus);
        EXPECT_TRUE(drawn.contains(built->color.get())) << rawValue(built->color.get());
    }
    EXPECT_TRUE(Track::createWithEffect(nullptr, false, true)->isMasterTrack);
    testing::settle();
}

TEST(TrackTest, TransferTextRoundTripsAndHostileTextIsRefused) {
    auto track = Track::createDefault();
    track->name = std::string("Pasted");
    auto back = Track::fromTransferText(track->transferText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name.get(), "Pasted");
    EXPECT_EQ(back->id, track->id);

    testing::LogCapture log;
    const std::string refused[] = {
        std::string(limits::maximumPastedTrackBytes + 1, ' '),
        std::string(2000, '[') + std::string(2000, ']'),
        R"({"name":"no chains"})",
        "not json",
    };
    for (const std::string& text : refused) EXPECT_EQ(Track::fromTransferText(text), nullptr) << text.substr(0, 40);
    EXPECT_EQ(log.linesStartingWith("Track paste refused").size(), std::size(refused));
    testing::settle();
}

TEST(TrackTest, CodingKeysAreLookedUpByTheirExactText) {
    const std::pair<const char*, bool> rows[] = {
        {"cached_modules", true},    {"modules", true},         {"autoplay", true},
        {"_debug_opaque_pass_through", true}, {"track_type", true},
        {"laser_oscillator", false}, {"selectedIndex", false}, {"mod1", false},
        {"cachedModules", false},    {"Modules", false},       {"", false},
    };
    for (const auto& [text, found] : rows) EXPECT_EQ(Track::codingKey(text).has_value(), found) << text;
    // Every key the writer uses is one of them.
    nlohmann::json stored = encodeToJSON(*Track::create());
    for (const auto& [key, value] : stored.items()) EXPECT_TRUE(Track::codingKey(key)) << key;
    testing::settle();
}

TEST(TrackTest, CreationDefaultsPerType) {
    using enum TrackType;
    using Blend = ISFMixer::BlendMode;
    struct Row {
        TrackType given;
        TrackType type;
        const char* name;
        TrackColor color;
        bool blackOut;
        bool feedbackChain;
        bool laserOscillator;
        bool geometryGenerator;
    };
    const Row rows[] = {
        {effectBus, effectBus, "Effect Bus", TrackColor::red, true, false, false, false},
        {video, layer, "Layer", TrackColor::blue, false, false, false, false},
        {pointCloud3d, threeD, "3D", TrackColor::emerald, false, false, false, false},
        {laser, laser, "Laser", TrackColor::yellow, false, false, true, false},
        {feedbackLoop, feedbackLoop, "Feedback", TrackColor::orange, true, true, false, false},
        {lineOscillator, lineOscillator, "Layer", TrackColor::blue, false, false, false, false},
        {geometry, geometry, "Geometry", TrackColor::yellow, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.given));
        auto track = Track::createWithType(row.given, std::nullopt, false);
        ASSERT_EQ(track->modules().size(), 1u) << "one fresh chain";
        const auto& chain = track->modules().front();
        EXPECT_EQ(track->trackType.get(), row.type);
        EXPECT_EQ(track->name.get(), row.name);
        EXPECT_EQ(track->color.get(), row.color);
        EXPECT_EQ(track->mixer()->blackOut()->isOn(), row.blackOut);
        if (row.blackOut) {
            EXPECT_EQ(track->mixer()->blendMode.get(), Blend::max);
        }
        EXPECT_EQ(chain->isFeedback.get(), row.feedbackChain);
        EXPECT_FLOAT_EQ(track->feedback()->dryWet()->inputValue(), row.feedbackChain ? 0.4f : 0.0f);
        EXPECT_EQ(chain->laserOscillator.get() != nullptr, row.laserOscillator);
        EXPECT_EQ(chain->geometryGenerator.get() != nullptr, row.geometryGenerator);
        EXPECT_EQ(chain->parentTrack.lock(), track);
        testing::settle();
        EXPECT_EQ(track->cachedTrackType(), row.type);
    }
}

TEST(TrackTest, ApplyingATypeResetsNameColourAndBlend) {
    auto track = Track::create();
    track->name = std::string("My Visuals");
    track->applyTrackType(TrackType::video);
    EXPECT_EQ(track->trackType.get(), TrackType::layer);
    EXPECT_EQ(track->name.get(), "Layer");
    EXPECT_EQ(track->color.get(), TrackColor::blue);
    EXPECT_FALSE(track->mixer()->blackOut()->isOn());

    track->name = std::string("My Bus");
    track->applyTrackType(TrackType::effectBus);
    EXPECT_EQ(track->name.get(), "Effect Bus");
    EXPECT_TRUE(track->mixer()->blackOut()->isOn());
    EXPECT_EQ(track->mixer()->activeBlendMode(), ISFMixer::BlendMode::maxBO);

    track->applyTrackType(TrackType::feedbackLoop);
    EXPECT_FLOAT_EQ(track->feedback()->dryWet()->inputValue(), 0.4f) << "without chains the track part still applies";
    testing::settle();
    EXPECT_EQ(track->cachedTrackType(), TrackType::feedbackLoop);
}

TEST(TrackTest, SymbolNames) {
    using Kind = ISFRenderWrapper::Kind;
    auto slot = [](Kind kind, EffectType type = EffectType::effect) {
        return testing::slotWith(kind, std::make_shared<testing::FakeRendererPayload>(), type);
    };
    auto track = Track::create();
    track->setModules({Chain::createWithEffects({slot(Kind::mask), slot(Kind::isf), slot(Kind::camera)})});
    EXPECT_EQ(track->symbolName(), "camera.fill") << "masks and effect shaders are passed over";
    track->setModules({Chain::create()});
    EXPECT_EQ(track->symbolName(), "square.stack.3d.up");
    track->trackType = std::nullopt;
    EXPECT_EQ(track->symbolName(), "questionmark.circle");
    track->trackType = TrackType::effectBus;
    EXPECT_EQ(track->symbolName(), "wand.and.stars.inverse");
    track->trackType = TrackType::pointCloud3d;
    EXPECT_EQ(track->symbolName(), "cube.fill");
    testing::settle();
}

// --- render-side copies

TEST(TrackTest, RenderCopiesWaitForTheFrameAndSkipAGoneTrack) {
    auto track = Track::create();
    testing::settle();
    {
        testing::HeldFrame frame;
        track->setBackgroundRender(true);
        track->setOverrideRendering(true);
        track->setOverrideRendering(false);
        EXPECT_FALSE(track->cachedBackgroundRender()) << "a posted write waits for the frame";
        frame.release();
        testing::waitForRenderWrites();
        EXPECT_TRUE(track->cachedBackgroundRender());
        EXPECT_FALSE(track->cachedOverrideRendering()) << "each write carries the value of its own set";
    }
    {
        testing::HeldFrame frame;
        track->setMomentaryMode(true);
        std::weak_ptr<Track> weak = track;
        track.reset();
        frame.release();
        testing::settle();
        EXPECT_TRUE(weak.expired()) << "the queued write held the track weakly and did nothing";
    }
}

TEST(TrackTest, CrossfadeSettingsReachTheRenderSideByTheWriteRule) {
    // The chain crossfade and the fader sweep read the duration and curve on the render side:
    // a change made beside a running frame reaches them only when its write lands.
    auto track = Track::create();
    track->crossfadeDuration = 2.0f;
    track->crossfadeCurve = Track::CrossfadeCurve::easeOut;
    testing::settle();
    EXPECT_DOUBLE_EQ(track->chainCrossfadeDuration(), 2.0);
    EXPECT_EQ(track->cachedCrossfadeCurve(), Track::CrossfadeCurve::easeOut);
    {
        testing::HeldFrame frame;
        track->crossfadeDuration = 3.0f;
        track->crossfadeCurve = Track::CrossfadeCurve::expoInOut;
        EXPECT_DOUBLE_EQ(track->chainCrossfadeDuration(), 2.0) << "the frame still sees the old duration";
        EXPECT_EQ(track->cachedCrossfadeCurve(), Track::CrossfadeCurve::easeOut);
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_DOUBLE_EQ(track->chainCrossfadeDuration(), 3.0);
    EXPECT_EQ(track->cachedCrossfadeCurve(), Track::CrossfadeCurve::expoInOut);

    // A copy and a stored track carry the settings into their own render-side copies.
    for (const auto& other : {track->copy(), decodeFromJSON<std::shared_ptr<Track>>(encodeToJSON(*track))}) {
        ASSERT_TRUE(other);
        testing::settle();
        EXPECT_DOUBLE_EQ(other->chainCrossfadeDuration(), 3.0);
        EXPECT_EQ(other->cachedCrossfadeCurve(), Track::CrossfadeCurve::expoInOut);
    }
}

TEST(TrackTest, MomentaryButtonReachesTheRenderSideByTheWriteRule) {
    // The frame's momentary fader and chain pads use the render copy of the button: one put in
    // beside a running frame takes over when its write lands, and the frame never reads the
    // published member.
    auto track = Track::create();
    testing::settle();
    std::shared_ptr<TrackMomentaryButton> first = track->momentaryButton.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(track->cachedMomentaryButton(), first);
    auto second = TrackMomentaryButton::create();
    {
        testing::HeldFrame frame;
        track->momentaryButton = second;
        EXPECT_EQ(track->cachedMomentaryButton(), first) << "the frame still holds the button it had";
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_EQ(track->cachedMomentaryButton(), second);
    testing::settle();
}

TEST(TrackTest, RunningFlagChangesByTheRenderWriteRule) {
    // The frame starts and stops chains by the track's running flag and writes it itself; the
    // live chain is started and stopped on the render side too.
    auto live = Chain::create();
    auto track = Track::create({live}, false, false);
    testing::settle();
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        {
            testing::HeldFrame frame;
            track->setRunning(running);
            EXPECT_EQ(track->isRunning, !running) << "the running frame keeps the flag it had";
            EXPECT_EQ(live->isRunning(), !running) << "and its live chain as it was";
            frame.release();
            testing::waitForRenderWrites();
        }
        EXPECT_EQ(track->isRunning, running);
        EXPECT_EQ(live->isRunning(), running);
    }
    testing::settle();
}

TEST(TrackTest, SetupWritesEachRenderCopyFromOneThread) {
    // Every way a track comes to be: its render-side copies hold the published values, written
    // either at once while the track is new or by the posted writes, never by both (a race
    // ThreadSanitizer reports).
    struct Row {
        const char* how;
        std::function<std::shared_ptr<Track>()> make;
    };
    const Row rows[] = {
        {"create", [] { return Track::create(); }},
        {"createWithType", [] { return Track::createWithType(TrackType::feedbackLoop, std::nullopt, false); }},
        {"decode", [] { return decodeFromJSON<std::shared_ptr<Track>>(encodeToJSON(*Track::create())); }},
        {"copy", [] { return Track::createWithType(TrackType::effectBus, std::nullopt, false)->copy(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        std::shared_ptr<Track> track;
        {
            testing::HeldFrame frame;
            track = row.make();
            ASSERT_TRUE(track);
            frame.release();
        }
        testing::settle();
        EXPECT_EQ(track->cachedTrackType(), track->trackType.get());
        EXPECT_EQ(track->trackSyphonOutput().trackName, track->name.get());
        EXPECT_EQ(track->cachedModules().size(), track->modules().size());
        EXPECT_EQ(track->cachedFeedback(), track->feedback());
        EXPECT_EQ(track->cachedOverrideAspectRatio(), track->overrideAspectRatio());
    }
}

TEST(TrackTest, LockedListsSwitchTheirEnableValueOnWhenFilled) {
    auto track = Track::create();
    track->setLockedEffects({});
    EXPECT_FALSE(track->isPostFXEnabled()->isOn());
    auto slot = testing::slotWith(ISFRenderWrapper::Kind::isf, std::make_shared<testing::FakeRendererPayload>());
    track->setLockedEffects({slot});
    EXPECT_TRUE(track->isPostFXEnabled()->isOn());
    EXPECT_FALSE(track->isPreFXEnabled()->isOn());
    track->setLockedPreEffects({slot});
    EXPECT_TRUE(track->isPreFXEnabled()->isOn());
    testing::settle();
    EXPECT_EQ(track->cachedLockedEffects().size(), 1u);
    EXPECT_EQ(track->cachedLockedPreEffects().size(), 1u);
}

TEST(TrackTest, RenamingAndTheVideoPublisher) {
    auto track = Track::create();
    testing::settle();
    track->trackSyphonOutput().needsServerRestart = false;
    track->name = std::string("Track");
    testing::settle();
    EXPECT_FALSE(track->trackSyphonOutput().needsServerRestart) << "the same name keeps the server";
    track->name = std::string("Stage");
    testing::settle();
    EXPECT_TRUE(track->trackSyphonOutput().needsServerRestart);
    EXPECT_EQ(track->trackSyphonOutput().trackName, "Stage");

    track->trackSyphonOutput().isServerRunning = true;
    track->setSyphonOutEnabled(true);
    testing::settle();
    EXPECT_TRUE(track->cachedSyphonOutEnabled());
    track->setSyphonOutEnabled(false);
    testing::settle();
    EXPECT_FALSE(track->trackSyphonOutput().isServerRunning) << "switching off stops the server";
}

TEST(TrackTest, CrossfadeBlendModeAndItsSelectFollowEachOther) {
    auto track = Track::create();
    testing::settle();
    const auto& select = track->crossfadeBlendSelect.get();
    ASSERT_TRUE(select);
    EXPECT_EQ(select->selectedOption(), "Mix");

    track->setCrossfadeBlendMode(ISFMixer::BlendMode::multiply);
    testing::settle();
    EXPECT_EQ(select->selectedOption(), "Multiply");
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::multiplyBO) << "the control's entry is the variant";

    select->setSelectedOption("Screen");
    testing::settle();
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::screenBO);

    auto options = select->options();
    options.push_back("Bogus");
    select->updateOptions(options);
    testing::settle();
    int notices = 0;
    Subscription counting(track->objectWillChange.connect([&notices] { ++notices; }));
    select->setSelectedOption("Bogus");
    testing::settle();
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::screenBO) << "no mode by that name";
    EXPECT_GE(notices, 1) << "the track still announces the change";
}

// --- modulation slots

TEST(TrackTest, TrackMappingsCountOnlyThroughItsChains) {
    auto track = Track::create();
    track->mixer()->dryWet()->setMap(ParameterSourceData(ParameterSource::globalSequencer, 0));
    track->feedback()->dryWet()->setMap(ParameterSourceData(ParameterSource::global, 3));
    track->setLockedEffects({slotMappedTo(ParameterSource::global, 1), slotMappedTo(ParameterSource::globalSequencer, 2)});
    track->refreshActiveMods();
    Track::Mods mods;
    mods.global2 = true;
    EXPECT_EQ(track->activeMods(), mods) << "without chains only the locked effects count";
    EXPECT_EQ(track->activeGlobalSequencers(), Track::GlobalSequencers{});

    track->setModules({Chain::create()});
    track->refreshActiveMods();
    mods.global4 = true;
    EXPECT_EQ(track->activeMods(), mods);
    Track::GlobalSequencers sequencers;
    sequencers.seq1 = true;
    EXPECT_EQ(track->activeGlobalSequencers(), sequencers) << "locked effects never mark a sequencer";
    testing::settle();
}

// --- stored form

TEST(TrackTest, CurrentStoredFormReadsAndRoundTrips) {
    auto track = read(fixture("current.json"));
    EXPECT_EQ(track->id.uuidString(), "6F1C2A9E-7B3D-4E85-A1C6-9D2E8F0B7A33");
    EXPECT_EQ(track->name.get(), "Lights");
    EXPECT_EQ(track->color.get(), TrackColor::violet);
    EXPECT_EQ(track->trackType.get(), TrackType::geometry);
    ASSERT_EQ(track->modules().size(), 2u);
    EXPECT_EQ(track->modules()[1]->name.get(), "Drop");
    EXPECT_EQ(track->activeChainIndex(), 1);
    EXPECT_EQ(track->activeChainIndexCache.get(), 1) << "the interface index follows on the main queue";
    EXPECT_TRUE(track->overrideRendering());
    EXPECT_FALSE(track->overrideAspectRatio());
    EXPECT_TRUE(track->backgroundRender());
    EXPECT_TRUE(track->highPrecisionRendering());
    EXPECT_TRUE(track->showChainPlayControls.get());
    EXPECT_TRUE(track->excludeFromScenes.get());
    EXPECT_FLOAT_EQ(track->crossfadeDuration, 1.25f);
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::screenBO);
    EXPECT_EQ(track->crossfadeBlendSelect.get()->selectedOption(), "Screen");
    EXPECT_EQ(track->crossfadeCurve, Track::CrossfadeCurve::easeInOut);
    EXPECT_EQ(track->macros().size(), 2u);
    EXPECT_EQ(track->enabledMacroCount(), 2);
    for (const auto& chain : track->modules()) {
        EXPECT_NE(chain->geometryGenerator.get(), nullptr) << "a geometry track's chains get their generator";
        EXPECT_EQ(chain->parentTrack.lock(), track);
    }
    EXPECT_EQ(track->cachedModules(), track->modules());
    EXPECT_TRUE(track->cachedBackgroundRender());
    EXPECT_EQ(track->activeChain(), track->modules()[1].get());

    nlohmann::json written = encodeToJSON(*track);
    std::set<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.insert(key);
    const std::set<std::string> expected{
        "modules", "mixer", "fader", "name", "color", "id", "track_auto_play", "feedback", "is_pre_f_x_enabled",
        "is_post_f_x_enabled", "locked_effects", "locked_pre_effects", "active_chain_index", "override_rendering",
        "override_aspect_ratio", "override_render_size", "background_render", "syphon_out_enabled",
        "show_chain_play_controls", "show_chain_snapshots", "exclude_from_scenes", "scene_stores_blend_mode",
        "high_precision_rendering", "next_trigger", "prev_trigger", "random_trigger", "eject_trigger", "is_muted",
        "is_soloed", "cue_trigger", "chain_select", "crossfade_duration_input", "crossfade_enabled",
        "crossfade_duration", "crossfade_blend_mode", "crossfade_blend_select", "crossfade_curve", "macros",
        "enabled_macro_count", "output_mapping", "is_master_track", "track_type"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(written.at("track_type"), "geometry");
    EXPECT_EQ(encodeToJSON(*read(written)), written) << "decode, encode, decode gives the same track";
    EXPECT_EQ(TrackDecodeDepth::read(), 0);
}

TEST(TrackTest, LegacyStoredFormComesBackInTheCurrentModel) {
    auto track = read(fixture("legacy.json"));
    EXPECT_EQ(track->trackType.get(), TrackType::layer) << "a camera track is a layer now";
    EXPECT_EQ(track->activeChainIndex(), 1) << "from selectedIndex";
    EXPECT_EQ(track->trackAutoPlay()->playback(), AutoPlayer::Playback::fourBars);
    EXPECT_TRUE(track->overrideAspectRatio()) << "a missing aspect switch reads as on";
    EXPECT_EQ(track->color.get(), TrackColor::cyan);
    EXPECT_EQ(track->mixer()->blendMode.get(), ISFMixer::BlendMode::max);
    nlohmann::json written = encodeToJSON(*track);
    EXPECT_FALSE(written.contains("selectedIndex"));
    EXPECT_FALSE(written.contains("autoplay"));
    EXPECT_EQ(written.at("track_type"), "layer");
}

TEST(TrackTest, OlderAutoplayKeyIsWrittenBackInTheTurnThatReadIt) {
    MainQueue::drain();
    auto track = decodeFromJSON<std::shared_ptr<Track>>(fixture("legacy.json"));
    EXPECT_EQ(track->trackAutoPlay()->playback(), AutoPlayer::Playback::fourBars);
    nlohmann::json written = encodeToJSON(*track);
    EXPECT_EQ(written.at("track_auto_play"), nlohmann::json::parse(R"({"playback":"fourBars","multiplier":16})"))
        << "a save right after reading keeps the mode";
    testing::settle();
    EXPECT_EQ(encodeToJSON(*track).at("track_auto_play"), written.at("track_auto_play"));
}

TEST(TrackTest, TrackTypeOnLoad) {
    nlohmann::json blackOutOff = encodeToJSON(*ISFMixer::create(ISFMixer::BlendMode::max, false));
    nlohmann::json blackOutOn = encodeToJSON(*ISFMixer::create(ISFMixer::BlendMode::max, true));
    struct Row {
        nlohmann::json patch;
        TrackType type;
    };
    const Row rows[] = {
        {{{"track_type", "camera"}}, TrackType::layer},
        {{{"track_type", "pointCloud3d"}}, TrackType::threeD},
        {{{"track_type", "lineOscillator"}}, TrackType::layer},
        {{{"mixer", blackOutOn}}, TrackType::effectBus},
        {{{"mixer", blackOutOff}}, TrackType::layer},
        {nlohmann::json::object(), TrackType::effectBus},
        {{{"track_type", "laser"}, {"is_master_track", true}, {"mixer", blackOutOff}}, TrackType::effectBus},
    };
    for (const Row& row : rows) {
        nlohmann::json stored{{"modules", nlohmann::json::array({nlohmann::json::object()})}};
        stored.update(row.patch);
        auto track = read(stored);
        EXPECT_EQ(track->trackType.get(), row.type) << row.patch.dump();
        if (track->isMasterTrack) {
            EXPECT_TRUE(track->mixer()->blackOut()->isOn());
        }
    }
    auto laser = read({{"modules", {nlohmann::json::object()}}, {"track_type", "laser"}});
    EXPECT_NE(laser->modules().front()->laserOscillator.get(), nullptr);
}

TEST(TrackTest, UnreadableKeysFailTheTrackExceptTheLenientOnes) {
    const nlohmann::json chains = nlohmann::json::array({nlohmann::json::object()});
    const nlohmann::json failing[] = {
        nlohmann::json::object(),
        {{"modules", nullptr}},
        {{"modules", 5}},
        {{"modules", chains}, {"name", 5}},
        {{"modules", chains}, {"color", "purple"}},
        {{"modules", chains}, {"track_type", "nope"}},
        {{"modules", chains}, {"crossfade_blend_mode", "Multiply"}},
        {{"modules", chains}, {"fader", "loud"}},
    };
    for (const auto& stored : failing) {
        try {
            decodeFromJSON<std::shared_ptr<Track>>(stored);
            ADD_FAILURE() << stored.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << stored.dump();
            EXPECT_EQ(error.typeName(), "Track") << stored.dump();
            EXPECT_EQ(error.underlyingError(), nullptr);
        }
        EXPECT_EQ(TrackDecodeDepth::read(), 0) << "the depth is restored after a failure";
    }
    testing::settle();

    auto lenient = read({{"modules", chains},
                         {"name", nullptr},
                         {"override_aspect_ratio", "yes"},
                         {"crossfade_blend_select", 3},
                         {"track_auto_play", 7},
                         {"mod1", "x"}});
    EXPECT_EQ(lenient->name.get(), "Track");
    EXPECT_TRUE(lenient->overrideAspectRatio());
    ASSERT_TRUE(lenient->crossfadeBlendSelect.get());
    EXPECT_EQ(lenient->crossfadeBlendSelect.get()->selectedOption(), "Mix");

    auto empty = read({{"modules", nlohmann::json::array()}});
    EXPECT_TRUE(empty->modules().empty());
    EXPECT_EQ(empty->activeChain(), nullptr);
    // A chain that cannot be read is left out of the list, not the track.
    EXPECT_TRUE(read({{"modules", {5}}})->modules().empty());
}

TEST(TrackTest, AnUnreadableChainOrMacroLeavesItsNeighbours) {
    auto track = Track::createWithType(TrackType::layer, std::vector{Chain::create(), Chain::create()}, false);
    track->setEnabledMacroCount(3);
    testing::settle();
    ASSERT_EQ(track->macros().size(), 3u);
    track->macros()[2]->name = std::string("Mine");
    nlohmann::json stored = encodeToJSON(*track);
    stored["modules"].insert(stored["modules"].begin() + 1, nlohmann::json{{"name", 7}});
    stored["macros"][1] = 5;
    auto back = read(stored);
    ASSERT_EQ(back->modules().size(), 2u);
    EXPECT_EQ(back->modules()[0]->id, track->modules()[0]->id);
    EXPECT_EQ(back->modules()[1]->id, track->modules()[1]->id);
    // Mappings follow a macro by its place: the unreadable one gives way to a numbered one.
    ASSERT_EQ(back->macros().size(), 3u);
    EXPECT_EQ(back->macros()[0]->id, track->macros()[0]->id);
    EXPECT_EQ(back->macros()[1]->name.get(), TrackMacro::numbered(2)->name.get());
    EXPECT_EQ(back->macros()[2]->id, track->macros()[2]->id);
    EXPECT_EQ(back->macros()[2]->name.get(), "Mine");
    testing::settle();
}

TEST(TrackTest, AStoredActiveChainIndexIsKeptWithinAStepOfTheList) {
    nlohmann::json stored = encodeToJSON(*Track::createWithType(
        TrackType::layer, std::vector{Chain::create(), Chain::create()}, false));
    struct Row {
        int64_t stored;
        int expected;
    };
    for (Row row : {Row{1, 1}, Row{-1, -1}, Row{2, 2}, Row{std::numeric_limits<int64_t>::max(), 2},
                    Row{std::numeric_limits<int64_t>::min(), -1}, Row{int64_t{1} << 31, 2},
                    Row{std::numeric_limits<int>::max(), 2}}) {
        stored["active_chain_index"] = row.stored;
        auto track = read(stored);
        EXPECT_EQ(track->activeChainIndex(), row.expected) << row.stored;
        // Stepping from the stored index lands on a chain.
        track->selectNextChain();
        track->selectPreviousChain();
        testing::settle();
    }
    testing::settle();
}

TEST(TrackTest, EmptySlotsAreDroppedOnLoad) {
    auto empty = [] { return VideoEffect::create(ISFRenderWrapper(), EffectType::effect); };
    auto chain = Chain::createWithEffects({empty(), empty()});
    chain->preFeedback = Chain::EffectList{empty()};
    chain->postFeedback = Chain::EffectList{empty()};
    nlohmann::json stored{{"modules", {encodeToJSON(*chain)}}, {"track_type", "layer"}};
    auto track = read(stored);
    const auto& read = track->modules().front();
    EXPECT_TRUE(read->videoEffects->empty());
    EXPECT_TRUE(read->preFeedback->empty());
    EXPECT_TRUE(read->postFeedback->empty());
    EXPECT_TRUE(read->cachedVideoEffects().empty());
}

TEST(TrackTest, CopyIsIndependentWithFreshIdentifiers) {
    auto track = Track::createWithType(TrackType::layer, std::vector{Chain::create(), Chain::create()}, false);
    track->name = std::string("Original");
    auto copy = track->copy();
    testing::settle();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, track->id);
    EXPECT_EQ(copy->name.get(), "Original");
    ASSERT_EQ(copy->modules().size(), 2u);
    EXPECT_NE(copy->modules()[0]->id, track->modules()[0]->id);
    EXPECT_EQ(copy->modules()[0]->parentTrack.lock(), copy);
    copy->name = std::string("Copy");
    EXPECT_EQ(track->name.get(), "Original");
    testing::settle();
}

// --- legacy macro migration

std::shared_ptr<Parameter> floatMappedTo(const std::string& name, ParameterSource source, int64_t channel) {
    auto parameter = testing::floatNamed(name);
    parameter->value.get<FloatValue>()->setMap(ParameterSourceData(source, channel));
    return parameter;
}

TEST(TrackTest, LegacyModMappingsBecomeChainMacros) {
    auto gain = floatMappedTo("Gain", ParameterSource::mod2, 0);
    auto level = floatMappedTo("Level", ParameterSource::mod2, 0);
    auto colour = Parameter::makeColor("Tint", {1, 0, 0, 1});
    colour->value.get<ColorValue>()->h()->setMap(ParameterSourceData(ParameterSource::mod1, 0));
    auto chain = Chain::createWithEffects(
        {testing::slotWith(ISFRenderWrapper::Kind::isf, "Blur", {colour, gain}),
         testing::slotWith(ISFRenderWrapper::Kind::isf, "Glow", {level})});
    chain->ensureMacroCount(1);
    MainQueue::drain();  // macros are added on the main queue
    auto track = Track::createWithType(TrackType::layer, std::vector{chain}, false);
    track->migrateLegacyMacroMappings();

    for (const auto& parameter : {gain, level}) {
        const auto& map = parameter->value.get<FloatValue>()->map();
        ASSERT_TRUE(map.has_value());
        EXPECT_EQ(map->source, ParameterSource::chainMacro);
        EXPECT_EQ(map->channel, 0);
    }
    EXPECT_EQ(chain->enabledMacroCount.get(), 1);
    EXPECT_EQ(chain->macros->front()->name.get(), "Gain") << "the first mapping met names the macro";
    EXPECT_EQ(colour->value.get<ColorValue>()->h()->map()->source, ParameterSource::mod1)
        << "colour parameters are not examined";
    testing::settle();
}

TEST(TrackTest, TrackSlotMappingsBecomeTrackMacros) {
    auto drive = floatMappedTo("Drive", ParameterSource::chainMacro, 2);
    auto track = Track::create();
    track->setLockedEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, "Grade", {drive})});
    track->migrateLegacyMacroMappings();
    EXPECT_EQ(drive->value.get<FloatValue>()->map()->source, ParameterSource::trackMacro);
    EXPECT_EQ(drive->value.get<FloatValue>()->map()->channel, 0);
    EXPECT_EQ(track->enabledMacroCount(), 1);
    EXPECT_EQ(track->macros().front()->name.get(), "Drive");

    auto first = floatMappedTo("First", ParameterSource::chainMacro, 0);
    auto third = floatMappedTo("Third", ParameterSource::mod3, 0);
    auto other = Track::create();
    other->setLockedPreEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {third, first})});
    other->migrateLegacyMacroMappings();
    EXPECT_EQ(first->value.get<FloatValue>()->map()->channel, 0);
    EXPECT_EQ(third->value.get<FloatValue>()->map()->channel, 1);
    EXPECT_EQ(other->enabledMacroCount(), 2);
    EXPECT_EQ(other->macros()[0]->name.get(), "First");
    EXPECT_EQ(other->macros()[1]->name.get(), "Third");
    testing::settle();
}

TEST(TrackTest, LegacyModValuesFillTheFirstThreeChainMacros) {
    auto chain = Chain::create();
    chain->ensureMacroCount(3);
    MainQueue::drain();  // macros are added on the main queue
    chain->enabledMacroCount = 3;
    for (const auto& macro : chain->macros.get()) macro->value.get()->setDefaultValue(0.1f);
    auto track = Track::createWithType(TrackType::layer, std::vector{chain}, false);

    track->migrateLegacyModValues(nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(chain->macros.get()[0]->value.get()->inputValue(), 0.1f) << "no stored values: untouched";

    track->migrateLegacyModValues(nullptr, nullptr, FloatValue::create(0.8f));
    EXPECT_FLOAT_EQ(chain->macros.get()[0]->value.get()->inputValue(), 0.5f);
    EXPECT_FLOAT_EQ(chain->macros.get()[1]->value.get()->inputValue(), 0.5f);
    EXPECT_FLOAT_EQ(chain->macros.get()[2]->value.get()->inputValue(), 0.8f);
    testing::settle();
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// --- chain list editing, switching and undo

std::shared_ptr<Track> trackWithChains(size_t count) {
    auto track = Track::create();
    std::vector<std::shared_ptr<Chain>> chains;
    for (size_t index = 0; index < count; ++index) {
        auto chain = Chain::create();
        chain->name = "C" + std::to_string(index);
        chains.push_back(chain);
    }
    track->setModules(std::move(chains));
    testing::settle();
    return track;
}

std::string order(const Track& track) {
    std::string names;
    for (const auto& chain : track.modules()) names += chain->name.get().substr(1);
    return names;
}

// The undo manager closes each registration's group at once, as one user edit.
struct Edits {
    UndoManager undo;
    Edits() { undo.setGroupsByEvent(false); }
    template <class Edit>
    void run(Edit edit) {
        undo.beginUndoGrouping();
        edit(&undo);
        undo.endUndoGrouping();
        testing::settle();
    }
    void undoStep() {
        undo.undo();
        testing::settle();
    }
    void redoStep() {
        undo.redo();
        testing::settle();
    }
};

TEST(TrackChainEditingTest, AddingAChainSelectsItAndInfersTheType) {
    auto track = Track::create();
    track->setModules({});
    track->setActiveChainIndex(-1);
    testing::settle();
    auto chain = Chain::create();
    Edits edits;
    edits.run([&](UndoManager* undo) { track->addChain(chain, true, undo); });
    EXPECT_EQ(track->activeChainIndex(), 0);
    EXPECT_EQ(track->activeChainIndexCache.get(), 0);
    EXPECT_EQ(track->inspectedChain.get(), chain);
    EXPECT_EQ(chain->parentTrack.lock(), track);
    EXPECT_EQ(edits.undo.undoActionName(), "Add Chain");
    edits.undoStep();
    EXPECT_TRUE(track->modules().empty());
    EXPECT_EQ(track->activeChainIndex(), -1);
    EXPECT_EQ(edits.undo.redoActionName(), "Remove Chain");
    edits.redoStep();
    ASSERT_EQ(track->modules().size(), 1u);
    EXPECT_EQ(track->modules()[0], chain);

    auto untyped = Track::create();
    untyped->trackType = std::nullopt;
    auto feedback = Chain::create();
    feedback->isFeedback = true;
    untyped->addChain(feedback, false, nullptr);
    EXPECT_EQ(untyped->trackType.get(), TrackType::feedbackLoop) << "the type is inferred without select too";

    // A filter first does not hide the layer after it.
    auto layered = Track::create();
    layered->trackType = std::nullopt;
    auto slot = [](EffectType type) {
        return testing::slotWith(ISFRenderWrapper::Kind::isf, std::make_shared<testing::FakeRendererPayload>(), type);
    };
    layered->addChain(Chain::createWithEffects({slot(EffectType::effect), slot(EffectType::layer)}), false, nullptr);
    EXPECT_EQ(layered->trackType.get(), TrackType::layer);
    testing::settle();
}

TEST(TrackChainEditingTest, NewChainsCarryTheTrackTypesContent) {
    auto laser = Track::createWithType(TrackType::laser, std::nullopt, false);
    auto chain = laser->newChain(true, nullptr);
    EXPECT_NE(chain->laserOscillator.get(), nullptr);
    EXPECT_EQ(chain->name.get(), "Chain");
    EXPECT_EQ(laser->activeChainIndex(), 1);
    auto loop = Track::createWithType(TrackType::feedbackLoop, std::nullopt, false);
    EXPECT_TRUE(loop->newChain(false, nullptr)->isFeedback.get());
    EXPECT_EQ(loop->activeChainIndex(), 0);
    testing::settle();
}

TEST(TrackChainEditingTest, RemovingKeepsTheLiveChainLive) {
    struct Row {
        size_t count;
        int live;
        size_t removed;
        int expected;
        const char* remaining;
    };
    const Row rows[] = {
        {1, 0, 0, -1, ""},   {3, 1, 0, 0, "12"}, {3, 2, 2, 1, "01"}, {3, 1, 1, 1, "02"},
        {3, 0, 1, 0, "02"},  {3, -1, 0, -1, "12"},
    };
    for (const Row& row : rows) {
        auto track = trackWithChains(row.count);
        track->selectChain(row.live);
        if (row.live == -1) track->unloadChain(nullptr);
        testing::settle();
        auto removed = track->modules()[row.removed];
        Edits edits;
        edits.run([&](UndoManager* undo) { track->removeChain(removed, undo); });
        EXPECT_EQ(track->activeChainIndex(), row.expected) << row.count << " " << row.removed;
        EXPECT_EQ(track->activeChainIndexCache.get(), row.expected);
        EXPECT_EQ(order(*track), row.remaining);
        EXPECT_EQ(edits.undo.undoActionName(), "Remove Chain");
        edits.undoStep();
        EXPECT_EQ(track->modules()[row.removed], removed) << "undo puts it back where it was";
        EXPECT_EQ(track->activeChainIndex(), row.live);
        edits.redoStep();
        EXPECT_EQ(order(*track), row.remaining) << "redo removes it again";
    }
    auto track = trackWithChains(1);
    EXPECT_FALSE(track->detachChain(Chain::create(), nullptr)) << "a chain of another track";
}

TEST(TrackChainEditingTest, ListEditsNeverSwitchTheOutputToAnotherChain) {
    // A running track: after each edit the render side shows the chain that was live (or, when
    // that one was removed, the chain that took its place), and a chain no longer live is stopped.
    struct Row {
        const char* edit;
        std::function<void(Track&)> run;
        int live;
        const char* expectedLive;
    };
    auto removeAt = [](size_t index) { return [index](Track& track) { track.removeChain(track.modules()[index], nullptr); }; };
    const Row rows[] = {
        {"remove before the live chain", removeAt(0), 1, "C1"},
        {"remove after the live chain", removeAt(2), 1, "C1"},
        {"remove the live chain", removeAt(1), 1, "C2"},
        {"remove the live last chain", removeAt(2), 2, "C1"},
        {"move the live chain down", [](Track& track) { track.moveChain(1, 2, nullptr); }, 1, "C1"},
        {"move another chain over it", [](Track& track) { track.moveChain(0, 2, nullptr); }, 1, "C1"},
        {"move another chain before it", [](Track& track) { track.moveChain(2, 0, nullptr); }, 1, "C1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        auto track = trackWithChains(3);
        track->selectChain(row.live);
        track->setRunning(true);
        testing::settle();
        auto chains = track->modules();
        row.run(*track);
        testing::settle();
        ASSERT_TRUE(track->activeChainOnMain());
        EXPECT_EQ(track->activeChainOnMain()->name.get(), row.expectedLive);
        auto shown = track->activeChainCache().lock();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->name.get(), row.expectedLive);
        EXPECT_EQ(track->activeChain(), shown.get()) << "the render index names the same chain";
        EXPECT_EQ(track->cachedSelectedIndex(), track->activeChainIndex());
        for (const auto& chain : chains)
            EXPECT_EQ(chain->isRunning(), chain == shown) << chain->name.get();
    }
}

TEST(TrackChainEditingTest, RemovingWithoutUndoTearsDownTheRemovedChainOnly) {
    // The chain is passed as an element of the track's own list, which the removal replaces.
    std::vector<std::shared_ptr<testing::FakeRendererPayload>> payloads;
    std::vector<std::shared_ptr<Chain>> chains;
    for (int index = 0; index < 3; ++index) {
        payloads.push_back(std::make_shared<testing::FakeRendererPayload>());
        chains.push_back(Chain::createWithEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, payloads.back())}));
    }
    auto track = Track::create();
    track->setModules(chains);
    testing::settle();
    track->removeChain(track->modules()[0], nullptr);
    testing::settle();
    EXPECT_EQ(payloads[0]->tearDowns, 1);
    EXPECT_EQ(payloads[1]->tearDowns, 0) << "the chain that moved into the removed one's place";
    EXPECT_EQ(payloads[2]->tearDowns, 0);
}

TEST(TrackTest, TakingContentsChangesTheMasterFlagUnderTheRenderLock) {
    // Under the thread sanitizer: a frame reads the flag, and only the render lock may order
    // that read before the write (the relaxed flag orders nothing).
    auto source = Track::create();
    source->isMasterTrack = true;
    auto track = Track::create();
    testing::settle();
    std::atomic<bool> frameRan{false};
    bool seenInFrame = true;
    std::thread frame([&] {
        {
            std::lock_guard lock(renderMutex());
            seenInFrame = track->isMasterTrack;
        }
        frameRan.store(true, std::memory_order_relaxed);
    });
    while (!frameRan.load(std::memory_order_relaxed)) std::this_thread::yield();
    track->takeContents(*source);
    frame.join();
    testing::settle();
    EXPECT_FALSE(seenInFrame);
    EXPECT_TRUE(track->isMasterTrack);
}

TEST(TrackTest, TakingContentsOfARecalledTrack) {
    auto source = Track::createWithType(TrackType::threeD, std::nullopt, false);
    source->newChain(false, nullptr);
    source->name = "Recalled";
    source->color = TrackColor::orange;
    source->colorNuance = 2;
    source->isMasterTrack = true;
    source->setOverrideRendering(true);
    source->setOverrideAspectRatio(true);
    source->setBackgroundRender(true);
    source->crossfadeDuration = 2.5f;
    source->crossfadeCurve = Track::CrossfadeCurve::expoInOut;
    source->setCrossfadeBlendMode(ISFMixer::BlendMode::screenBO);
    source->setMomentaryMode(true);
    source->fader()->setInputValue(0.25f);
    source->chainSelect()->setInputValue(0.75f);
    source->mixer()->dryWet()->setInputValue(0.4f);
    source->mixer()->blackOut()->setIsOn(true);
    source->setLockedEffects({VideoEffect::create(ISFRenderWrapper(), EffectType::effect)});
    source->setEnabledMacroCount(2);
    source->setActiveChainIndex(1);
    source->setFeedback(std::make_shared<ISFFeedback>(ISFFeedback::bundledWrapper("Feedback Zoom"),
                                                      FloatValue::create(0.3f)));
    source->feedback()->cleared = true;
    testing::settle();

    auto track = trackWithChains(2);
    auto fader = track->fader();
    auto feedback = track->feedback();
    track->inspectedChain = track->modules()[0];
    track->takeContents(*source);
    EXPECT_EQ(track->inspectedChain.get(), nullptr) << "the inspected chain is not among the new chains";
    testing::settle();

    EXPECT_EQ(track->name.get(), "Recalled");
    EXPECT_EQ(track->color.get(), TrackColor::orange);
    EXPECT_EQ(track->colorNuance.get(), 2);
    EXPECT_TRUE(track->isMasterTrack);
    EXPECT_EQ(track->trackType.get(), TrackType::threeD);
    EXPECT_TRUE(track->overrideRendering());
    EXPECT_TRUE(track->overrideAspectRatio());
    EXPECT_TRUE(track->backgroundRender());
    EXPECT_EQ(track->crossfadeDuration, 2.5f);
    EXPECT_EQ(track->crossfadeCurve, Track::CrossfadeCurve::expoInOut);
    EXPECT_EQ(track->crossfadeBlendMode(), ISFMixer::BlendMode::screenBO);
    EXPECT_TRUE(track->momentaryMode());
    EXPECT_EQ(track->outputMapping(), source->outputMapping());

    EXPECT_EQ(track->fader(), fader) << "value states are copied into the track's own values";
    EXPECT_FLOAT_EQ(track->fader()->inputValue(), 0.25f);
    EXPECT_FLOAT_EQ(track->chainSelect()->inputValue(), 0.75f);
    EXPECT_FLOAT_EQ(track->mixer()->dryWet()->inputValue(), 0.4f);
    EXPECT_TRUE(track->mixer()->blackOut()->isOn());
    EXPECT_EQ(track->feedback(), feedback) << "the feedback stage takes the source's state into itself";
    EXPECT_FLOAT_EQ(feedback->dryWet()->inputValue(), 0.3f);
    EXPECT_TRUE(feedback->cleared);
    EXPECT_EQ(feedback->isfWrapper(), source->feedback()->isfWrapper());
    EXPECT_EQ(track->cachedFeedback()->cachedIsfWrapper(), source->feedback()->cachedIsfWrapper());
    for (auto [mine, theirs] : {std::pair{track->isMuted(), source->isMuted()},
                                {track->isSoloed(), source->isSoloed()},
                                {track->crossfadeEnabled(), source->crossfadeEnabled()},
                                {track->isPreFXEnabled(), source->isPreFXEnabled()},
                                {track->isPostFXEnabled(), source->isPostFXEnabled()}})
        EXPECT_EQ(mine, theirs) << "switches are shared";
    EXPECT_EQ(track->trackAutoPlay(), source->trackAutoPlay());
    EXPECT_EQ(track->trackAutoPlay()->delegate(), track) << "the auto-player now drives the receiving track";

    EXPECT_EQ(track->modules(), source->modules());
    EXPECT_EQ(track->modules()[0]->parentTrack.lock(), track);
    EXPECT_EQ(track->inspectedChain.get(), source->modules()[1]) << "then the inspector follows the live chain";
    EXPECT_EQ(track->lockedEffects(), source->lockedEffects());
    EXPECT_EQ(track->macros(), source->macros());
    EXPECT_EQ(track->enabledMacroCount(), 2);
    EXPECT_EQ(track->activeChainIndex(), 1);
    EXPECT_EQ(track->activeChainIndexCache.get(), 1);
    EXPECT_EQ(track->cachedModules(), source->modules()) << "the render side follows";
    EXPECT_EQ(track->activeChainCache().lock(), source->modules()[1]);
    EXPECT_EQ(track->cachedTrackType(), TrackType::threeD);
    EXPECT_EQ(track->cachedLockedEffects(), source->lockedEffects());
}

TEST(TrackChainEditingTest, ReinsertingClampsToTheList) {
    struct Row {
        size_t count;
        int index;
        int previousLive;
        const char* order;
        int live;
    };
    const Row rows[] = {{2, 2, 2, "01x", 2}, {1, 5, 5, "0x", 1}, {2, 0, 0, "x01", 0}};
    for (const Row& row : rows) {
        auto track = trackWithChains(row.count);
        auto chain = Chain::create();
        chain->name = "Cx";
        track->reinsertChain(chain, row.index, row.previousLive, nullptr);
        testing::settle();
        EXPECT_EQ(order(*track), row.order);
        EXPECT_EQ(track->activeChainIndex(), row.live);
    }
}

TEST(TrackChainEditingTest, ClampChainIndex) {
    auto empty = trackWithChains(0);
    EXPECT_EQ(empty->clampChainIndex(2), -1);
    auto track = trackWithChains(3);
    const std::pair<int, int> rows[] = {{-1, -1}, {-3, 0}, {1, 1}, {7, 2}};
    for (auto [index, expected] : rows) EXPECT_EQ(track->clampChainIndex(index), expected) << index;
}

TEST(TrackChainEditingTest, MovingChainsAndUndo) {
    struct Row {
        int from, to;
        const char* moved;
    };
    const Row rows[] = {{0, 2, "120"}, {2, 0, "201"}, {1, 2, "021"}, {0, 0, "012"}, {0, 3, "012"}, {-1, 1, "012"}};
    for (const Row& row : rows) {
        auto track = trackWithChains(3);
        track->selectChain(1);
        testing::settle();
        auto live = track->modules()[1];
        Edits edits;
        edits.run([&](UndoManager* undo) { track->moveChain(row.from, row.to, undo); });
        EXPECT_EQ(order(*track), row.moved) << row.from << "->" << row.to;
        int expected = static_cast<int>(std::string(row.moved).find('1'));
        EXPECT_EQ(track->activeChainIndex(), expected) << "the live index follows the live chain";
        EXPECT_EQ(track->activeChainIndexCache.get(), expected);
        if (std::string(row.moved) == "012") {
            EXPECT_FALSE(edits.undo.canUndo());
            continue;
        }
        EXPECT_EQ(edits.undo.undoActionName(), "Move Chain");
        edits.undoStep();
        EXPECT_EQ(order(*track), "012");
        EXPECT_EQ(track->activeChainIndex(), 1);
        edits.redoStep();
        EXPECT_EQ(order(*track), row.moved);
        EXPECT_EQ(track->modules()[static_cast<size_t>(track->activeChainIndex())], live);
    }
}

// Collects what reaches the analytics client while it is installed: the event name, followed
// by its track type label when it has one.
class RecordingAnalytics : public AnalyticsClient {
public:
    static std::shared_ptr<RecordingAnalytics> install() {
        auto client = std::make_shared<RecordingAnalytics>();
        AnalyticsManager::shared().setClient(client);
        return client;
    }
    static void uninstall() { AnalyticsManager::shared().setClient(nullptr); }

    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex_);
        auto type = properties.find("track_type");
        events_.push_back(type == properties.end() ? name : name + " " + std::get<std::string>(type->second));
    }
    // Everything recorded since the last call, in order.
    std::vector<std::string> take() {
        testing::settle();
        AnalyticsManager::shared().flush();
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(TrackChainEditingTest, ChainEditsAndSwitchesAreReported) {
    auto analytics = RecordingAnalytics::install();
    auto track = Track::createWithType(TrackType::threeD, std::nullopt, false);
    testing::settle();
    analytics->take();
    track->newChain(false, nullptr);
    EXPECT_EQ(analytics->take(), std::vector<std::string>{"Chain Created"});
    track->duplicateChain(track->modules()[0], nullptr);
    EXPECT_EQ(analytics->take(), (std::vector<std::string>{"Chain Duplicated 3D", "Chain Switched 3D"}));
    track->selectChain(track->activeChainIndex());
    EXPECT_TRUE(analytics->take().empty()) << "selecting the live chain again is no switch";
    track->removeChain(track->modules()[1], nullptr);
    EXPECT_EQ(analytics->take(), std::vector<std::string>{"Chain Deleted 3D"});
    track->removeChain(track->modules()[1], nullptr);
    EXPECT_EQ(analytics->take(), (std::vector<std::string>{"Chain Deleted 3D", "Chain Switched 3D"}))
        << "removing the live chain switches to the one that takes its place";
    track->trackType = std::nullopt;
    track->newChain(false, nullptr);
    track->selectChain(1);
    EXPECT_EQ(analytics->take(), (std::vector<std::string>{"Chain Created", "Chain Switched unknown"}));
    track->trackType = TrackType::threeD;
    testing::settle();
    {
        // The held frame keeps the set-up queued, so the track goes with the last reference here.
        testing::HeldFrame frame;
        track->setActiveChainIndex(0);
        std::weak_ptr<Track> weak = track;
        track.reset();
        EXPECT_TRUE(weak.expired());
        frame.release();
    }
    EXPECT_EQ(analytics->take(), std::vector<std::string>{"Chain Switched unknown"})
        << "a switch whose track is gone is still reported";
    RecordingAnalytics::uninstall();
}

TEST(TrackChainEditingTest, DuplicatingAppendsALiveCopy) {
    auto track = trackWithChains(2);
    Edits edits;
    edits.run([&](UndoManager* undo) { track->duplicateChain(track->modules()[0], undo); });
    ASSERT_EQ(track->modules().size(), 3u);
    EXPECT_EQ(track->modules()[2]->name.get(), "C0 (copy)");
    EXPECT_NE(track->modules()[2]->id, track->modules()[0]->id);
    EXPECT_EQ(track->activeChainIndex(), 2);
    EXPECT_EQ(edits.undo.undoActionName(), "Duplicate Chain");
    edits.undoStep();
    EXPECT_EQ(track->modules().size(), 2u);
    EXPECT_EQ(track->activeChainIndex(), 1);
}

// MIDI assignments kept by parameter identifier.
struct MIDIAssignments final : MIDIParameterMappings {
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID& id) override {
        auto found = maps.find(id);
        if (found == maps.end()) return std::nullopt;
        return found->second;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& id) override { maps[id] = snapshot; }
    std::map<UUID, ParameterMIDIMapSnapshot> maps;
};

TEST(TrackChainEditingTest, DuplicatingCarriesTheMIDIMappingsToTheCopy) {
    auto project = Project::create();
    auto midi = std::make_shared<MIDIAssignments>();
    project->setMidiManager(midi);
    auto track = trackWithChains(1);
    auto original = track->modules()[0];
    std::vector<ParameterIndexEntry> entries = ChainIndexEntries::entries(*original, "");
    ASSERT_GE(entries.size(), 2u);
    ParameterMIDIMapSnapshot first;
    first.controller = 21;
    ParameterMIDIMapSnapshot last;
    last.noteNumber = 60;
    midi->maps[entries.front().id] = first;
    midi->maps[entries.back().id] = last;

    // The manager must go before the monitor it listens to.
    InputEventMonitor monitor;
    auto keys = KeyboardStateManager::create(monitor);
    project->setKeyboardManager(keys);
    keys->registerParameter(entries.back().id, "12_0", KeyboardMappingMode::momentary, false);

    track->duplicateChain(original, nullptr, project.get());
    ASSERT_EQ(track->modules().size(), 2u);
    std::vector<ParameterIndexEntry> copied = ChainIndexEntries::entries(*track->modules()[1], "");
    ASSERT_EQ(copied.size(), entries.size());
    EXPECT_EQ(midi->maps.size(), 4u) << "both mappings carried, the original's kept";
    EXPECT_EQ(midi->maps[copied.front().id].controller, 21);
    EXPECT_EQ(midi->maps[copied.back().id].noteNumber, 60);
    auto key = keys->registration(copied.back().id);
    ASSERT_TRUE(key) << "the keyboard mapping is carried too";
    EXPECT_EQ(key->key, "12_0");

    track->duplicateChain(original, nullptr, nullptr);
    EXPECT_EQ(midi->maps.size(), 4u) << "without a project nothing is carried";
    testing::settle();
    project->setKeyboardManager(nullptr);
    keys.reset();
}

TEST(TrackChainEditingTest, UnloadingAndLoadingAgainWithUndo) {
    auto track = trackWithChains(3);
    track->selectChain(2);
    testing::settle();
    Edits edits;
    edits.run([&](UndoManager* undo) { track->unloadChain(undo); });
    EXPECT_EQ(track->activeChainIndex(), -1);
    EXPECT_EQ(track->activeChainIndexCache.get(), -1);
    EXPECT_EQ(track->activeChain(), nullptr);
    EXPECT_EQ(track->activeChainOnMain(), nullptr);
    EXPECT_EQ(edits.undo.undoActionName(), "Unload Chain");
    edits.undoStep();
    EXPECT_EQ(track->activeChainIndex(), 2);
    EXPECT_EQ(track->activeChainIndexCache.get(), 2);
    EXPECT_EQ(edits.undo.redoActionName(), "Load Chain");
    edits.redoStep();
    EXPECT_EQ(track->activeChainIndex(), -1);
    edits.undoStep();
    EXPECT_EQ(track->activeChainIndex(), 2);

    track->unloadChain(nullptr);
    track->unloadChain(nullptr);
    EXPECT_EQ(track->activeChainIndex(), -1) << "unloading twice is harmless";
    testing::settle();
}

TEST(TrackChainEditingTest, DroppedChainsJoinWithoutTakingOverTheLiveOne) {
    auto empty = trackWithChains(0);
    auto dropped = Chain::create();
    empty->appendDroppedChain(dropped, nullptr);
    testing::settle();
    EXPECT_EQ(empty->activeChainIndex(), 0) << "the only chain becomes live";
    EXPECT_TRUE(dropped->isExpanded.get());
    EXPECT_EQ(dropped->trackId, empty->id);
    auto busy = trackWithChains(2);
    busy->appendDroppedChain(Chain::create(), nullptr);
    EXPECT_EQ(busy->activeChainIndex(), 0);
    EXPECT_EQ(busy->modules().size(), 3u);
    testing::settle();
}

TEST(TrackChainEditingTest, ListEditsPingTheMIDIModule) {
    auto track = trackWithChains(2);
    int pings = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver("PingMIDIUpdate", [&](const Notification&) { ++pings; });
    track->addChain(Chain::create(), false, nullptr);
    EXPECT_GT(pings, 0);
    pings = 0;
    track->unloadChain(nullptr);
    EXPECT_GT(pings, 0);
    pings = 0;
    track->selectChain(1);
    testing::settle();
    EXPECT_GT(pings, 0) << "a set-up that found a live chain tells the MIDI module";
}

TEST(TrackChainEditingTest, MacroListFollowsTheLiveChain) {
    auto track = trackWithChains(1);
    const auto& chain = track->modules()[0];
    chain->isFeedback = true;
    chain->ensureMacroCount(2);
    testing::settle();
    track->setEnabledMacroCount(1);
    track->rebuildMacros(true);
    auto labels = [&] {
        std::vector<std::string> names;
        for (const auto& entry : track->macroParameters.get()) names.push_back(entry.label);
        return names;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Feedback", "Macro 1", "Macro 2"}))
        << "track macros only with locked effects on";
    track->isPostFXEnabled()->setIsOn(true);
    track->rebuildMacros(false);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Track Macro 1", "Feedback", "Macro 1", "Macro 2"}));
    track->feedback()->dryWet()->setMap(ParameterSourceData(ParameterSource::global, 0));
    track->rebuildMacros(false);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Track Macro 1", "Macro 1", "Macro 2"}));
    track->unloadChain(nullptr);
    track->rebuildMacros(false);
    EXPECT_TRUE(labels().empty());
    testing::settle();
}

TEST(TrackChainEditingTest, RemovingAnEffectFindsItWhereverItSits) {
    auto slot = VideoEffect::create(ISFRenderWrapper(), EffectType::effect);
    auto nested = Chain::createWithEffects({});
    nested->postFeedback = Chain::EffectList{slot};
    auto group = VideoEffect::create(ISFRenderWrapper::chain(nested), EffectType::effect);
    auto outer = Chain::createWithEffects({group});
    auto track = Track::create();
    track->setModules({outer});
    auto locked = VideoEffect::create(ISFRenderWrapper(), EffectType::effect);
    track->setLockedEffects({locked});
    EXPECT_TRUE(track->removeEffect(slot));
    EXPECT_TRUE(nested->postFeedback->empty());
    EXPECT_EQ(outer->videoEffects->size(), 1u);
    EXPECT_TRUE(track->removeEffect(locked));
    EXPECT_TRUE(track->lockedEffects().empty());
    EXPECT_FALSE(track->removeEffect(VideoEffect::create(ISFRenderWrapper(), EffectType::effect)));
    EXPECT_EQ(Track::firstEmptySlotIndex({group, slot}), 1u);
    EXPECT_EQ(Track::firstEmptySlotIndex({group}), std::nullopt);
    testing::settle();
}

TEST(TrackChainSwitchTest, PicksWrapAround) {
    auto track = trackWithChains(4);
    track->selectPreviousChain();
    EXPECT_EQ(track->activeChainIndex(), 3);
    track->selectNextChain();
    EXPECT_EQ(track->activeChainIndex(), 0);
    track->unloadChain(nullptr);
    track->selectNextChain();
    EXPECT_EQ(track->activeChainIndex(), 0) << "from the unloaded state next picks the first";
    track->unloadChain(nullptr);
    track->selectPreviousChain();
    EXPECT_EQ(track->activeChainIndex(), 3);
    track->selectFirstChain();
    EXPECT_EQ(track->activeChainIndexCache.get(), 0);

    auto single = trackWithChains(1);
    single->selectRandomChain();
    MainQueue::drain();
    EXPECT_EQ(single->activeChainIndex(), 0);
    auto pair = trackWithChains(2);
    for (int round = 0; round < 6; ++round) {
        int before = pair->activeChainIndex();
        pair->performSlotSwitch(SlotSwitchRequest::random());
        MainQueue::drain();
        EXPECT_EQ(pair->activeChainIndex(), 1 - before);
    }
    pair->performSlotSwitch(SlotSwitchRequest::slot(7));
    pair->performSlotSwitch(SlotSwitchRequest::slot(0));
    EXPECT_EQ(pair->activeChainIndex(), 0) << "switch requests land on the main queue";
    testing::settle();
}

TEST(TrackChainSwitchTest, ASwitchAskedForByAFrameActsOnTheListWhenItLands) {
    // The frame reads no main-thread list: a next or random switch is weighed on the main
    // queue against the chains there are then, so chains added meanwhile can be chosen.
    for (auto request : {SlotSwitchRequest::next(), SlotSwitchRequest::random()}) {
        auto track = trackWithChains(0);
        testing::runFrame([&] { track->performSlotSwitch(request); });
        track->newChain(false, nullptr);
        track->newChain(false, nullptr);
        int before = track->activeChainIndex();
        MainQueue::drain();
        testing::settle();
        EXPECT_NE(track->activeChainIndex(), before) << static_cast<int>(request.kind);
    }
}

TEST(TrackChainSwitchTest, ARandomPickWithNothingLiveCanChooseEveryChain) {
    auto track = trackWithChains(3);
    std::set<int> picked;
    for (int round = 0; round < 60; ++round) {
        track->unloadChain(nullptr);
        track->selectRandomChain();
        MainQueue::drain();
        picked.insert(track->activeChainIndex());
    }
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));
    auto single = trackWithChains(1);
    single->unloadChain(nullptr);
    single->selectRandomChain();
    MainQueue::drain();
    EXPECT_EQ(single->activeChainIndex(), 0) << "the one chain is every chain";
    testing::settle();
}

TEST(TrackChainSwitchTest, CrossfadeOrCutOnTheRenderSide) {
    RenderClock::setFixedTimeForTesting(12.5);
    struct Row {
        bool running;
        bool crossfade;
        std::optional<float> mappedInput;  // rendered duration input, mapped
        float duration;
        Track::TransitionState state;
        double expectedDuration;
    };
    const Row rows[] = {
        {true, true, std::nullopt, 0.5f, Track::TransitionState::crossfading, 0.5},
        {true, true, 0.0f, 0.5f, Track::TransitionState::crossfading, 0.05},
        {true, true, std::nullopt, 0.0f, Track::TransitionState::crossfading, 0.01},
        {false, true, std::nullopt, 0.5f, Track::TransitionState::idle, 0},
        {true, false, std::nullopt, 0.5f, Track::TransitionState::idle, 0},
    };
    for (const Row& row : rows) {
        auto track = trackWithChains(2);
        const auto& first = track->modules()[0];
        const auto& second = track->modules()[1];
        track->crossfadeEnabled()->setIsOn(row.crossfade);
        track->crossfadeDuration = row.duration;
        track->crossfadeCurve = Track::CrossfadeCurve::easeOut;
        if (row.mappedInput) {
            track->crossfadeDurationInput()->applyValue(*row.mappedInput);
            track->crossfadeDurationInput()->setMap(ParameterSourceData(ParameterSource::global, 0));
        }
        track->setRunning(row.running);
        testing::settle();
        track->selectChain(1);
        testing::settle();
        EXPECT_EQ(track->transitionState, row.state);
        EXPECT_EQ(track->activeChainCache().lock(), second);
        EXPECT_EQ(second->isRunning(), row.running);
        if (row.state == Track::TransitionState::crossfading) {
            EXPECT_EQ(track->previousModule.lock(), first);
            EXPECT_NEAR(track->chainCrossfadeTransition.duration, row.expectedDuration, 1e-6);
            EXPECT_EQ(track->chainCrossfadeTransition.easing, SlotEasing::easeOut);
            EXPECT_EQ(track->chainCrossfadeTransition.fraction, 0);
            EXPECT_EQ(track->chainCrossfadeClock.lastTime, 12.5);
        } else {
            EXPECT_EQ(track->previousModule.lock(), nullptr);
            EXPECT_FALSE(first->isRunning()) << "a cut stops the chain it left";
        }
    }
    RenderClock::setFixedTimeForTesting(-1);

    auto track = trackWithChains(2);
    track->crossfadeEnabled()->setIsOn(true);
    track->setRunning(true);
    track->unloadChain(nullptr);
    testing::settle();
    EXPECT_EQ(track->activeChainCache().lock(), nullptr);
    EXPECT_EQ(track->transitionState, Track::TransitionState::idle);
    EXPECT_FALSE(track->modules()[0]->isRunning());
    EXPECT_EQ(track->cachedSelectedIndex(), -1);
}

TEST(TrackChainSwitchTest, InspectorFollowsOnlyFromTheLiveChain) {
    testing::LogCapture log;
    auto track = trackWithChains(3);
    track->inspectedChain = track->modules()[0];
    track->selectChain(1);
    testing::settle();
    EXPECT_EQ(track->inspectedChain.get(), track->modules()[1]);
    auto lines = log.linesStartingWith("[CHAINSLOT-DEBUG-FOLLOW]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[CHAINSLOT-DEBUG-FOLLOW] track=Track inspection follows live chain -> slot 1");

    track->inspectedChain = track->modules()[0];
    track->selectChain(2);
    testing::settle();
    EXPECT_EQ(track->inspectedChain.get(), track->modules()[0]) << "the user was inspecting another chain";

    int64_t cache = track->activeChainIndexCache.get();
    track->selectChain(2);
    testing::settle();
    EXPECT_EQ(track->activeChainIndexCache.get(), cache);
    EXPECT_EQ(log.linesStartingWith("[CHAINSLOT-DEBUG-FOLLOW]").size(), 1u);
}

// --- 3-D objects

std::shared_ptr<OpaqueStoredForm> object3D(const std::string& name) {
    return std::make_shared<OpaqueStoredForm>(
        nlohmann::json{{"id", UUID::random().uuidString()}, {"name", name}, {"object_type", "pointCloud"}});
}

std::string objectNames(const Chain& chain) {
    std::string names;
    for (const auto& object : chain.scene3DObjects.get()) names += object->json().at("name").get<std::string>() + ",";
    return names;
}

TEST(Track3DObjectTest, InsertDuplicateAndRemoveWithUndo) {
    auto track = Track::createWithType(TrackType::threeD, std::nullopt, false);
    testing::settle();
    const auto& chain = track->modules()[0];
    auto a = object3D("A");
    auto b = object3D("B");
    Edits edits;
    edits.run([&](UndoManager* undo) { track->insert3DObject(a, nullptr, "Paste", undo); });
    edits.run([&](UndoManager* undo) { track->insert3DObject(b, nullptr, "Paste", undo); });
    EXPECT_EQ(objectNames(*chain), "A,B,");
    std::shared_ptr<OpaqueStoredForm> copy;
    edits.run([&](UndoManager* undo) { copy = track->duplicate3DObject(b, undo); });
    ASSERT_TRUE(copy);
    EXPECT_EQ(objectNames(*chain), "A,B,B Copy,");
    EXPECT_NE(copy->identifier(), b->identifier());
    EXPECT_EQ(edits.undo.undoActionName(), "Duplicate 3D Object");
    edits.undoStep();
    EXPECT_EQ(objectNames(*chain), "A,B,");

    testing::LogCapture log;
    edits.run([&](UndoManager* undo) { track->remove3DObject(a, undo); });
    EXPECT_EQ(objectNames(*chain), "B,");
    EXPECT_EQ(log.linesStartingWith("[3DEDIT-DEBUG-REMOVE]"),
              (std::vector<std::string>{"[3DEDIT-DEBUG-REMOVE] A from 'FX Bus' playing=true"}));
    edits.undoStep();
    EXPECT_EQ(objectNames(*chain), "A,B,") << "back at its old index";
    edits.redoStep();
    EXPECT_EQ(objectNames(*chain), "B,");
    edits.undoStep();
    EXPECT_EQ(objectNames(*chain), "A,B,");

    track->remove3DObject(object3D("Ghost"), nullptr);
    EXPECT_EQ(log.linesStartingWith("[3DEDIT-DEBUG-REMOVE] Ghost").back(),
              "[3DEDIT-DEBUG-REMOVE] Ghost not found in any chain of 3D");
}

TEST(Track3DObjectTest, OnlyThreeDTracksTakeObjectsAndDuplicateIdsGoTogether) {
    auto layer = trackWithChains(1);
    layer->insert3DObject(object3D("A"), nullptr, "Paste", nullptr);
    EXPECT_TRUE(layer->modules()[0]->scene3DObjects->empty());

    auto track = Track::createWithType(TrackType::threeD, std::nullopt, false);
    auto twin = object3D("T");
    track->modules()[0]->scene3DObjects = Chain::ObjectList{twin, object3D("K"), std::make_shared<OpaqueStoredForm>(*twin)};
    track->remove3DObject(twin, nullptr);
    EXPECT_EQ(objectNames(*track->modules()[0]), "K,");
    testing::settle();
}

TEST(Track3DObjectTest, ChainLevelSharesTheFaderDuringACrossfade) {
    auto project = Project::create();
    auto track = trackWithChains(3);
    track->fader()->applyValue(0.8f);
    EXPECT_FLOAT_EQ(track->chainLevel(nullptr), 0.8f) << "without a project the fader alone";
    track->owningProject = project;
    track->crossfadeEnabled()->setIsOn(true);
    track->setRunning(true);
    testing::settle();
    track->selectChain(1);
    testing::settle();
    ASSERT_EQ(track->transitionState, Track::TransitionState::crossfading);
    track->chainCrossfadeTransition.fraction = 0.25;
    EXPECT_NEAR(track->chainLevel(track->modules()[0].get()), 0.6f, 1e-5);
    EXPECT_NEAR(track->chainLevel(track->modules()[1].get()), 0.2f, 1e-5);
    EXPECT_NEAR(track->chainLevel(track->modules()[2].get()), 0.8f, 1e-5);
    track->chainCrossfadeTransition.duration = 0;
    EXPECT_NEAR(track->chainLevel(track->modules()[1].get()), 0.8f, 1e-5) << "a cut is complete";
    track->isMuted()->setIsOn(true);
    testing::settle();
}

// --- momentary button, chain pads and fader sweep

// A track of three chains in a project, driven frame by frame at a pinned clock.
struct PadRig {
    std::shared_ptr<Project> project = Project::create();
    std::shared_ptr<Track> track = trackWithChains(3);
    double now = 100.0;

    PadRig() {
        RenderClock::setFixedTimeForTesting(now);
        OSCValueTable::shared().removeAllForTesting();
        testing::settle();
    }
    ~PadRig() {
        RenderClock::setFixedTimeForTesting(-1);
        OSCValueTable::shared().removeAllForTesting();
    }
    void mapToOSC(FloatValue& value, const std::string& address) {
        value.setMap(ParameterSourceData(ParameterSource::osc, 0, address));
        testing::settle();
    }
    void mapToOSC(BoolValue& value, const std::string& address) {
        value.setMap(ParameterSourceData(ParameterSource::osc, 0, address));
        testing::settle();
    }
    void momentary(TrackMomentaryButton::ChainTriggerMode mode) {
        track->setMomentaryMode(true);
        track->momentaryButton.get()->setChainTriggerMode(mode);
        testing::settle();
    }
    // One frame, then the main-queue work it posted. Edits made since the last frame reach the
    // render side first, as posted writes do between frames.
    void frame(double step = 1.0 / 60) {
        testing::settle();
        now += step;
        ++project->renderFrame;
        testing::runFrame([&] { track->updateRenderValues(project.get(), now); });
        testing::settle();
    }
    bool pressed() const { return track->momentaryButton.get()->cachedIsPressed(); }
};

std::string padAddress(size_t index) { return "/pad/" + std::to_string(index); }

TEST(TrackPadsTest, ChainSelectBandsPickChains) {
    struct Row {
        float value;
        int expected;  // −1: nothing selected (the live chain stays at 0)
    };
    const Row rows[] = {{0.0f, -1}, {0.2f, -1}, {0.26f, 0}, {0.49f, 0}, {0.51f, 1}, {0.74f, 1},
                        {0.76f, 2}, {1.0f, 2},  {-3.0f, -1}, {7.0f, 2}};
    for (const Row& row : rows) {
        PadRig rig;
        rig.track->selectChain(0);
        rig.mapToOSC(*rig.track->chainSelect(), "/select");
        OSCValueTable::shared().setRawValue("/select", row.value);
        rig.frame();
        EXPECT_EQ(rig.track->activeChainIndex(), row.expected < 0 ? 0 : row.expected) << row.value;
    }

    PadRig rig;
    rig.mapToOSC(*rig.track->chainSelect(), "/select");
    OSCValueTable::shared().setRawValue("/select", 0.6f);
    rig.frame();
    EXPECT_EQ(rig.track->activeChainIndex(), 1);
    rig.track->selectChain(2);
    rig.frame();
    EXPECT_EQ(rig.track->activeChainIndex(), 2) << "a value held inside its band does not select again";
    EXPECT_EQ(rig.track->chainSwitchEvaluator.lastSelectBand, 2);

    rig.track->setModules({});
    rig.frame();
    EXPECT_EQ(rig.track->chainSwitchEvaluator.lastSelectBand, -1) << "an empty list resets the band";
}

TEST(TrackPadsTest, TheLastRisingPadWinsOverEarlierPadsAndTheBand) {
    PadRig rig;
    rig.mapToOSC(*rig.track->chainSelect(), "/select");
    for (size_t index = 0; index < 3; ++index) rig.mapToOSC(*rig.track->modules()[index]->trigger, padAddress(index));
    OSCValueTable::shared().setRawValue("/select", 1.0f);
    OSCValueTable::shared().setRawValue(padAddress(0), 1.0f);
    OSCValueTable::shared().setRawValue(padAddress(1), 1.0f);
    rig.frame();
    EXPECT_EQ(rig.track->activeChainIndex(), 1);
    EXPECT_FALSE(rig.pressed()) << "without momentary mode the pads never press the button";
}

TEST(TrackPadsTest, ToggleModeMovesAndReleasesTheToggle) {
    PadRig rig;
    rig.momentary(TrackMomentaryButton::ChainTriggerMode::toggle);
    auto pulse = [&](size_t pad) {
        rig.track->modules()[pad]->trigger->toggle();
        rig.frame();
        rig.frame();  // the unmapped momentary switch releases itself
    };
    testing::LogCapture log;
    pulse(2);
    EXPECT_EQ(rig.track->toggledChainPad, 2);
    EXPECT_TRUE(rig.pressed());
    EXPECT_EQ(rig.track->activeChainIndex(), 2);
    pulse(1);
    EXPECT_EQ(rig.track->toggledChainPad, 1);
    EXPECT_TRUE(rig.pressed()) << "moving the toggle keeps the button down";
    pulse(1);
    EXPECT_EQ(rig.track->toggledChainPad, std::nullopt);
    EXPECT_FALSE(rig.pressed());
    EXPECT_EQ(log.linesStartingWith("[MOMENTARY-DEBUG-TOGGLE]"),
              (std::vector<std::string>{"[MOMENTARY-DEBUG-TOGGLE] track=Track pad=2 on=true",
                                        "[MOMENTARY-DEBUG-TOGGLE] track=Track pad=1 on=true",
                                        "[MOMENTARY-DEBUG-TOGGLE] track=Track pad=1 on=false"}));

    pulse(0);
    ASSERT_TRUE(rig.pressed());
    rig.track->momentaryButton.get()->setChainTriggerMode(TrackMomentaryButton::ChainTriggerMode::oneShot);
    rig.frame();
    EXPECT_EQ(rig.track->toggledChainPad, std::nullopt);
    EXPECT_FALSE(rig.pressed()) << "leaving toggle mode releases a pad left on";
}

TEST(TrackPadsTest, OneShotPressesWhileThePadIsOn) {
    PadRig rig;
    rig.momentary(TrackMomentaryButton::ChainTriggerMode::oneShot);
    rig.track->modules()[1]->trigger->toggle();
    rig.frame();
    EXPECT_TRUE(rig.pressed());
    EXPECT_EQ(rig.track->activeChainIndex(), 1);
    rig.frame();
    EXPECT_FALSE(rig.pressed()) << "the falling edge releases";
}

TEST(TrackPadsTest, HoldModeFollowsMappedPads) {
    PadRig rig;
    rig.momentary(TrackMomentaryButton::ChainTriggerMode::hold);
    testing::LogCapture log;
    rig.track->modules()[0]->trigger->toggle();
    rig.frame();
    EXPECT_FALSE(rig.track->chainTriggersHeld) << "a pad without a mapping never holds";

    rig.mapToOSC(*rig.track->modules()[2]->trigger, padAddress(2));
    OSCValueTable::shared().setRawValue(padAddress(2), 0.8f);
    rig.frame();
    rig.frame();
    EXPECT_TRUE(rig.track->chainTriggersHeld);
    EXPECT_TRUE(rig.pressed()) << "held across frames although the mapped pad pulses once";
    OSCValueTable::shared().setRawValue(padAddress(2), 0.1f);
    rig.frame();
    EXPECT_FALSE(rig.track->chainTriggersHeld);
    EXPECT_FALSE(rig.pressed());
    EXPECT_EQ(log.linesStartingWith("[MOMENTARY-DEBUG-HOLD]"),
              (std::vector<std::string>{"[MOMENTARY-DEBUG-HOLD] track=Track chain pads held=true",
                                        "[MOMENTARY-DEBUG-HOLD] track=Track chain pads held=false"}));

    OSCValueTable::shared().setRawValue(padAddress(2), 0.8f);
    rig.frame();
    ASSERT_TRUE(rig.pressed());
    rig.track->setModules({});
    rig.frame();
    EXPECT_FALSE(rig.pressed()) << "an empty chain list releases a held button";
}

TEST(TrackPadsTest, EjectUnloadsTheLiveChainOnce) {
    PadRig rig;
    rig.track->ejectTrigger()->setIsOn(true);
    rig.frame();
    EXPECT_EQ(rig.track->activeChainIndex(), -1);
    rig.track->selectChain(1);
    rig.frame();
    EXPECT_EQ(rig.track->activeChainIndex(), 1) << "a trigger that stays on acts once";
}

TEST(TrackPadsTest, FaderSweepFollowsTheCrossfadeTime) {
    struct Row {
        const char* name;
        float duration;
        std::optional<float> mappedInput;
        std::vector<std::pair<double, float>> frames;  // step since the last frame, fader after it
    };
    const Row rows[] = {
        {"plain duration", 0.4f, std::nullopt, {{0.1, 0.2f}, {0.1, 0.2f + 0.6f * 0.25f}, {0.2, 0.65f}, {0.1, 0.8f}}},
        {"zero duration counts as 10 ms", 0.0f, std::nullopt, {{0.1, 0.2f}, {0.01, 0.8f}}},
        {"mapped input at 0 is 50 ms", 2.0f, 0.0f, {{0.1, 0.2f}, {0.025, 0.5f}, {0.025, 0.8f}}},
        {"a stall advances by 0.25 s", 0.5f, std::nullopt, {{0.1, 0.2f}, {3.0, 0.5f}, {0.25, 0.8f}}},
    };
    for (const Row& row : rows) {
        PadRig rig;
        rig.track->crossfadeDuration = row.duration;
        if (row.mappedInput) {
            rig.mapToOSC(*rig.track->crossfadeDurationInput(), "/duration");
            OSCValueTable::shared().setRawValue("/duration", *row.mappedInput);
            rig.frame();
        }
        rig.track->fader()->setInputValue(0.2f);
        testing::settle();
        rig.track->sweepFader(0.8f);
        testing::settle();
        for (const auto& [step, expected] : row.frames) {
            rig.frame(step);
            EXPECT_NEAR(rig.track->fader()->renderedValue(), expected, 1e-3) << row.name << " +" << step;
        }
        EXPECT_FALSE(rig.track->faderSweepActive) << row.name;
    }
}

TEST(TrackPadsTest, MomentaryFaderFollowsTheButton) {
    PadRig rig;
    rig.momentary(TrackMomentaryButton::ChainTriggerMode::hold);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.track->fader()->renderedValue(), 0.0f) << "the first frame writes the resting button";
    EXPECT_FLOAT_EQ(rig.track->cachedMomentaryFaderValue(), 0.0f);
    rig.track->momentaryButton.get()->setPressed(true, *rig.track);
    testing::settle();
    rig.track->fader()->setManualSmoothing(0.5f);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.track->fader()->renderedValue(), 1.0f) << "a zero envelope bypasses the smoothing";
    EXPECT_FLOAT_EQ(rig.track->fader()->manualSmoothing(), 0.5f);
    EXPECT_TRUE(rig.track->momentaryButton.get()->isActive.get());

    rig.track->fader()->setInputValue(0.3f);
    testing::settle();
    rig.frame();
    EXPECT_FLOAT_EQ(rig.track->fader()->renderedValue(), 0.3f) << "an unchanged level leaves the fader alone";
}

}  // namespace
}  // namespace quillora
