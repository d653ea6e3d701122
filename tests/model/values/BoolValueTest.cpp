#include "model/values/BoolValue.h"

#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/TransportStamp.h"
#include "model/values/FloatValue.h"
#include "model/values/KeyedDebouncer.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/support/ValueFixtures.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

class BoolValueFrameTest : public ::testing::Test {
protected:
    // One frame with the source (the project clock) at the given level; answers the output.
    bool frame(BoolValue& value, float source) {
        project->time().time = source;
        ++project->renderFrame;
        runFrame([&] { changed = value.updateForFrame(nullptr, project.get()); });
        return value.cachedRenderValue();
    }
    std::shared_ptr<BoolValue> mappedToClock() {
        auto value = BoolValue::create(false);
        value->setMap(ParameterSourceData(ParameterSource::time, 0));
        settle();
        return value;
    }
    std::shared_ptr<Project> project = Project::create();
    bool changed = false;
};

TEST(BoolValueTest, ConstructionPrimesTheFirstFrameAsAChange) {
    auto value = BoolValue::create(true);
    EXPECT_TRUE(value->cachedRenderValue());
    EXPECT_FLOAT_EQ(value->floatValue(), 1);
    EXPECT_EQ(value->defaultValue, std::optional<bool>(true));
    EXPECT_FALSE(value->renderCache().lastRenderedValue);
    EXPECT_TRUE(value->boolRenderer().isOn());
}

TEST(BoolValueTest, TogglesRaiseDidChangeUntilTheLastHasSettled) {
    std::vector<std::function<void()>> scheduled;
    KeyedDebouncer::shared().setSchedulerForTesting(
        [&](double, std::function<void()> work) { scheduled.push_back(std::move(work)); });
    auto value = BoolValue::create(false);
    value->toggle();
    value->toggle();
    EXPECT_FALSE(value->isOn());
    EXPECT_TRUE(value->didChange());
    ASSERT_EQ(scheduled.size(), 2u);
    scheduled[0]();
    EXPECT_TRUE(value->didChange());
    scheduled[1]();
    EXPECT_FALSE(value->didChange());
    KeyedDebouncer::shared().setSchedulerForTesting(nullptr);
    settle();
}

TEST(BoolValueTest, SettingTheStateOfAMappedSwitchLeavesItsOutputToTheMapping) {
    auto value = BoolValue::create(false);
    value->setMap(ParameterSourceData(ParameterSource::time, 0));
    value->setIsOn(true);
    settle();
    EXPECT_FLOAT_EQ(value->floatValue(), 1);
    EXPECT_TRUE(value->renderCache().value);
    EXPECT_FALSE(value->cachedRenderValue());
    EXPECT_TRUE(value->boolRenderer().isOn());
}

TEST(BoolValueTest, MappingsAddModulatorsAndNeverRemoveThem) {
    auto value = BoolValue::create(false);
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    auto lfo = value->lfo();
    ASSERT_TRUE(lfo);
    value->setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    EXPECT_EQ(value->lfo(), lfo);
    EXPECT_TRUE(value->sequencer());
    value->setMap(ParameterSourceData(ParameterSource::laser, 1));
    EXPECT_FALSE(value->laserLFO());
    settle();
    EXPECT_EQ(value->renderLFO(), lfo);
}

TEST(BoolValueTest, OnlyCountingChangesOfTheGateRestartTheHitCount) {
    auto value = BoolValue::create(false);
    value->setHitGate({0.5f, 2, 0});
    settle();
    runFrame([&] {
        value->rollHitGate();
        value->rollHitGate();
    });
    EXPECT_EQ(value->hitIndex(), 2);
    value->setHitGate({0.7f, 2, 0});
    settle();
    EXPECT_EQ(value->hitIndex(), 2);
    value->setHitGate({0.7f, 3, 0});
    settle();
    EXPECT_EQ(value->hitIndex(), 0);
}

TEST(BoolValueTest, ResetWithoutDefaultTurnsTheSwitchOff) {
    auto value = BoolValue::create(true);
    value->defaultValue.reset();
    value->resetToDefault();
    MainQueue::drain();
    EXPECT_FALSE(value->isOn());
    settle();
}

struct SnapshotStore final : MIDIParameterMappings {
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID&) override {
        ParameterMIDIMapSnapshot snapshot;
        snapshot.controller = 7;
        return snapshot;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& id) override {
        applied.emplace_back(id, snapshot.controller);
    }
    std::vector<std::pair<UUID, std::optional<uint8_t>>> applied;
};

TEST(BoolValueTest, MappingCopiesCarryModulatorSettingsButNotTheShaper) {
    SnapshotStore midi;
    auto unmapped = BoolValue::create(false);
    EXPECT_FALSE(unmapped->makeMappingCopy(&midi));

    auto source = BoolValue::create(false);
    source->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    source->lfo()->setMultiplier(TimeMultiplier::x256);
    source->lfo()->setClockMode(LFOClockMode::triggered);
    source->lfo()->triggerSource()->setMap(ParameterSourceData(ParameterSource::midi, 0));
    auto copy = source->makeMappingCopy(&midi);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->scale, source->scale());
    EXPECT_TRUE(copy->combineLayers.empty());
    ASSERT_TRUE(copy->lfo);
    EXPECT_NE(copy->lfo, source->lfo());
    EXPECT_EQ(copy->lfo->multiplier(), TimeMultiplier::x256);
    EXPECT_EQ(copy->lfo->renderClockMode(), LFOClockMode::triggered);
    EXPECT_EQ(copy->triggerSourceMap->source, ParameterSource::midi);
    EXPECT_EQ(copy->midiMap->controller, std::optional<uint8_t>(7));

    auto target = BoolValue::create(false);
    auto ownSequencer = Sequencer::create();
    target->setSequencer(ownSequencer);
    target->applyMappingCopy(*copy, &midi);
    EXPECT_EQ(target->map(), source->map());
    ASSERT_TRUE(target->lfo());
    EXPECT_EQ(target->lfo()->multiplier(), TimeMultiplier::x256);
    EXPECT_EQ(target->lfo()->triggerSource()->map()->source, ParameterSource::midi);
    EXPECT_EQ(target->sequencer(), ownSequencer);  // the copy carried no sequencer
    ASSERT_EQ(midi.applied.size(), 2u);
    EXPECT_EQ(midi.applied[0].first, target->id());
    settle();
}

TEST_F(BoolValueFrameTest, AnUnchangedUnmappedSwitchAnswersARepeatedFrameAtOnce) {
    auto value = BoolValue::create(false);
    runFrame([&] { changed = value->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(changed);
    runFrame([&] { changed = value->updateForFrame(nullptr, project.get()); });
    EXPECT_FALSE(changed);

    // Hold the render queue so the toggle's forced change waits behind it.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    renderQueue().async([gate] { gate.wait(); });
    value->toggle();
    testing::waitForRenderWrites();
    runFrame([&] { changed = value->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(changed);  // the state differs from the last decision
    runFrame([&] { changed = value->updateForFrame(nullptr, project.get()); });
    EXPECT_FALSE(changed);
    release.set_value();
    testing::waitForRenderQueue();
    runFrame([&] { changed = value->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(changed);  // forced once by the toggle
    MainQueue::drain();
}

TEST_F(BoolValueFrameTest, ThresholdDecidesAndNotANumberIsOff) {
    auto value = mappedToClock();
    EXPECT_TRUE(frame(*value, 0.5f));
    EXPECT_TRUE(changed);
    EXPECT_FALSE(frame(*value, 0.49f));
    EXPECT_TRUE(frame(*value, 0.9f));
    EXPECT_FALSE(frame(*value, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(changed);  // a mapped switch always counts as changed
}

TEST_F(BoolValueFrameTest, DelayShiftsTheDecisionsByFrames) {
    auto value = mappedToClock();
    value->setDelayFrames(3);
    settle();
    std::vector<bool> outputs;
    for (float level : {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}) outputs.push_back(frame(*value, level));
    EXPECT_EQ(outputs, (std::vector<bool>{false, false, false, true, true, false}));
    EXPECT_EQ(value->delayBuffer().size(), 3u);

    value->setDelayFrames(2);
    settle();
    bool current = value->cachedRenderValue();
    EXPECT_EQ(frame(*value, 0), current);  // the rebuilt ring repeats the current output
    EXPECT_EQ(frame(*value, 0), current);
    EXPECT_EQ(value->delayBuffer().size(), 2u);
}

TEST_F(BoolValueFrameTest, AHugeStoredDelayIsCappedOnTheRenderSide) {
    auto value = mappedToClock();
    value->setDelayFrames(1'000'000'000'000);
    settle();
    frame(*value, 1);
    EXPECT_EQ(value->delayFrames(), 1'000'000'000'000);  // the stored count is kept as read
    EXPECT_EQ(value->delayBuffer().size(), static_cast<size_t>(BoolValue::maximumDelayFrames));
}

TEST_F(BoolValueFrameTest, InvertedUnmappedSwitchFlipsAtTheNextFrame) {
    auto value = BoolValue::create(true);
    value->setInvertOutput(true);
    settle();
    EXPECT_TRUE(value->cachedRenderValue());
    runFrame([&] { value->updateForFrame(nullptr, project.get()); });
    EXPECT_FALSE(value->cachedRenderValue());
}

TEST_F(BoolValueFrameTest, HitGateLetsOneEdgeOfEachRunThroughForItsWholePulse) {
    auto value = mappedToClock();
    value->setHitGate({1, 4, 1});
    settle();
    std::vector<int> passedEdges;
    for (int edge = 0; edge < 10; ++edge) {
        bool first = frame(*value, 1);
        bool second = frame(*value, 1);
        EXPECT_EQ(first, second) << edge;
        if (first) passedEdges.push_back(edge);
        EXPECT_FALSE(frame(*value, 0));
    }
    EXPECT_EQ(passedEdges, (std::vector<int>{1, 5, 9}));
}

TEST_F(BoolValueFrameTest, ChanceGateRepeatsItsPatternAfterTransportRestarts) {
    auto value = mappedToClock();
    value->setHitGate({0.5f, 1, 0});
    settle();
    auto pattern = [&] {
        std::vector<bool> passed;
        for (int edge = 0; edge < 24; ++edge) {
            passed.push_back(frame(*value, 1));
            frame(*value, 0);
        }
        return passed;
    };
    incrementTransportRestartStamp();
    auto first = pattern();
    incrementTransportRestartStamp();
    EXPECT_EQ(pattern(), first);
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), true), 24);
}

TEST_F(BoolValueFrameTest, MomentaryMappedSwitchPulsesOncePerPress) {
    auto value = mappedToClock();
    value->isMomentary = true;
    std::vector<bool> outputs;
    for (int i = 0; i < 10; ++i) outputs.push_back(frame(*value, 0.8f));
    EXPECT_EQ(std::count(outputs.begin(), outputs.end(), true), 1);
    EXPECT_TRUE(outputs[0]);
    EXPECT_FALSE(frame(*value, 0.1f));
    EXPECT_TRUE(frame(*value, 0.8f));  // a new press
}

TEST_F(BoolValueFrameTest, MomentaryModulatorPressesRestartWithTheTransport) {
    auto value = BoolValue::create(false);
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));  // a sine at phase 0: 0.5
    value->isMomentary = true;
    settle();
    EXPECT_TRUE(frame(*value, 0));
    EXPECT_FALSE(frame(*value, 0));
    setTransportJumpFlag(true);
    EXPECT_FALSE(frame(*value, 0));
    setTransportJumpFlag(false);
    EXPECT_TRUE(frame(*value, 0));  // the next press counts as new
}

TEST_F(BoolValueFrameTest, MomentaryUnmappedSwitchReleasesItselfOnTheMainQueue) {
    auto value = BoolValue::create(false);
    value->isMomentary = true;
    value->setIsOn(true);
    settle();
    runFrame([&] { value->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(value->cachedRenderValue());
    EXPECT_TRUE(value->isOn());  // the render thread only posts the release
    settle();
    EXPECT_FALSE(value->isOn());
    ++project->renderFrame;
    runFrame([&] { value->updateForFrame(nullptr, project.get()); });
    EXPECT_FALSE(value->cachedRenderValue());
}

struct ControllerHigh final : MIDIParameterMappings {
    std::optional<float> controllerValue(const UUID&) override { return 1.0f; }
};

TEST_F(BoolValueFrameTest, OnlyMIDIDrivenOutputsMoveTheStateOnScreen) {
    project->setMidiManager(std::make_shared<ControllerHigh>());
    auto midiValue = BoolValue::create(false);
    midiValue->setMap(ParameterSourceData(ParameterSource::midi, 0));
    midiValue->boolRenderer().setObserverCount(1);
    settle();
    runFrame([&] { midiValue->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(midiValue->cachedRenderValue());
    EXPECT_FALSE(midiValue->isOn());
    settle();
    EXPECT_TRUE(midiValue->isOn());
    EXPECT_TRUE(midiValue->boolRenderer().isOn());

    auto clockValue = mappedToClock();
    EXPECT_TRUE(frame(*clockValue, 1));
    settle();
    EXPECT_FALSE(clockValue->isOn());
}

// MARK: Stored form

TEST(BoolValueTest, ADefaultSwitchWritesOnlyItsEssentials) {
    nlohmann::json written = encodeToJSON(BoolValue::create(false));
    std::vector<std::string> keys;
    for (auto& [key, _] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"default_value", "id", "is_on", "threshold"}));
    EXPECT_EQ(written["is_on"], false);
    EXPECT_EQ(written["threshold"], 0.5);
}

TEST(BoolValueTest, MinimalRecordsAndFailures) {
    auto value = decodeFromBytes<std::shared_ptr<BoolValue>>(R"({"is_on":true})");
    EXPECT_TRUE(value->isOn());
    EXPECT_TRUE(value->cachedRenderValue());
    EXPECT_FLOAT_EQ(value->threshold(), 0.5f);
    EXPECT_EQ(value->defaultValue, std::optional<bool>(true));
    EXPECT_FALSE(value->invertOutput());
    EXPECT_EQ(value->delayFrames(), 0);
    EXPECT_TRUE(value->hitGate().isOpen());
    EXPECT_FALSE(value->renderCache().lastRenderedValue);

    for (const char* bad : {R"({})", R"({"is_on":true,"threshold":"high"})", R"({"is_on":1})",
                            R"({"is_on":true,"hit_gate":{"chance":1,"every":2}})"}) {
        try {
            decodeFromBytes<std::shared_ptr<BoolValue>>(bad);
            ADD_FAILURE() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Failed to decode BoolValue") << bad;
            EXPECT_EQ(error.typeName(), "BoolValue");
        }
    }
}

TEST(BoolValueTest, OpenHitGatesAreNotWritten) {
    auto value = BoolValue::create(false);
    value->setHitGate({1, 1, 3});
    EXPECT_FALSE(encodeToJSON(value).contains("hit_gate"));
    value->setHitGate({1, 2, 3});
    EXPECT_EQ(encodeToJSON(value)["hit_gate"], (nlohmann::json{{"chance", 1}, {"every", 2}, {"offset", 3}}));
    settle();
}

TEST(BoolValueTest, OlderBareKindMappingsAreRead) {
    auto value = decodeFromJSON<std::shared_ptr<BoolValue>>(testing::valueFixture("bool_legacy_map_kind.json"));
    ASSERT_TRUE(value->map());
    EXPECT_EQ(value->map()->source, ParameterSource::global);
    EXPECT_EQ(value->map()->channel, 2);
    EXPECT_EQ(value->map()->name, menuTitle(ParameterSource::global) + " 2");
    EXPECT_TRUE(value->isMappedOnRenderThread());
    EXPECT_FLOAT_EQ(value->threshold(), 0.75f);
    EXPECT_FALSE(decodeFromBytes<std::shared_ptr<BoolValue>>(R"({"is_on":true,"map":"nokind"})")->map());
}

TEST(BoolValueTest, AFullSwitchRoundTrips) {
    nlohmann::json stored = testing::valueFixture("bool_full.json");
    auto value = decodeFromJSON<std::shared_ptr<BoolValue>>(stored);
    EXPECT_TRUE(value->isOn());
    EXPECT_EQ(value->map()->source, ParameterSource::midi);
    EXPECT_TRUE(value->map()->displayValue);
    EXPECT_EQ(value->defaultValue, std::optional<bool>(false));
    EXPECT_TRUE(value->cachedInvertOutput());
    EXPECT_EQ(value->cachedDelayFrames(), 2);
    EXPECT_EQ(value->cachedHitGate(), (BoolHitGate{0.5f, 4, 1}));
    EXPECT_FALSE(value->mappingEnabledInput()->isOn());
    nlohmann::json written = encodeToJSON(value);
    EXPECT_FALSE(written.contains("render_cache"));
    EXPECT_EQ(encodeToJSON(decodeFromJSON<std::shared_ptr<BoolValue>>(written)), written);
}

TEST(BoolValueTest, ModulatorKindsComeBackWithTheirModulators) {
    auto laser = decodeFromBytes<std::shared_ptr<BoolValue>>(R"({"is_on":false,"map":{"source":"laser","channel":0}})");
    EXPECT_TRUE(laser->laserLFO());
    auto loop = decodeFromBytes<std::shared_ptr<BoolValue>>(R"({"is_on":false,"map":{"source":"loop"}})");
    EXPECT_TRUE(loop->loopRecorder());
    EXPECT_TRUE(loop->renderLoopRecorder());
    auto lfo = decodeFromBytes<std::shared_ptr<BoolValue>>(
        R"({"is_on":false,"map":{"source":"lfo"},"lfo":{"type":3,"multiplier":128}})");
    EXPECT_EQ(lfo->lfo()->type(), LFOType::square);
    EXPECT_EQ(lfo->lfo()->multiplier(), TimeMultiplier::x128);
}

}  // namespace
}  // namespace quillora
