#include "model/values/FloatValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
#include "model/values/BoolValue.h"
#include "model/values/CombineLayer.h"
#include "model/values/KeyedDebouncer.h"
#include "platform/clock/RenderClock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "tests/model/support/FakeTimelineAutomation.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/support/ValueFixtures.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

bool evaluate(FloatValue& value, Project* project, uint64_t frame) {
    if (project) project->renderFrame = frame;
    bool changed = false;
    runFrame([&] { changed = value.updateForFrame(nullptr, project, nullptr); });
    return changed;
}

// Counts the announcements of an observable object while it lives.
class Announcements {
public:
    explicit Announcements(ObservableObject& object)
        : subscription_(object.objectWillChange.connect([this] { ++count; })) {}
    int count = 0;

private:
    Subscription subscription_;
};

ParameterSourceData mapping(ParameterSource kind, int64_t channel = 0) { return ParameterSourceData(kind, channel); }

// A value mapped to the project's clock: its mapped source value is whatever time.time holds.
std::shared_ptr<FloatValue> mappedToClock(float hand) {
    auto value = FloatValue::create(hand);
    value->setMap(mapping(ParameterSource::time));
    settle();
    return value;
}

// MARK: Setting values

TEST(FloatValueTest, SetValueArrivesThroughTheWriteQueue) {
    auto value = FloatValue::create(0);
    {
        testing::HeldFrame frame;
        value->setValue(0.3f);
        EXPECT_FLOAT_EQ(value->inputValue(), 0);  // the main thread did not wait for the frame
    }
    testing::waitForRenderWrites();
    EXPECT_FLOAT_EQ(value->inputValue(), 0.3f);
    EXPECT_FLOAT_EQ(value->renderCache().value, 0.3f);
    EXPECT_EQ(value->renderCache().lastRenderedValue, FloatValue::sentinel);
    MainQueue::drain();
    EXPECT_FLOAT_EQ(value->manValRender().value(), 0.3f);
}

// A frame writing one value many times (a fade) leaves one renderer-value post waiting, which
// carries the last value; once it has run, the next write posts again.
TEST(FloatValueTest, WritesInAFrameShareOneRendererPostCarryingTheLastValue) {
    auto value = FloatValue::create(0);
    MainQueue::drain();
    for (float last : {0.4f, 0.7f}) {
        runFrame([&] {
            value->setValue(0.1f);
            value->setValue(0.2f);
            value->setValue(last);
        });
        // The mirror post plus each set's own activity post (work an earlier test's timers post
        // may come on top), never a mirror post per write.
        EXPECT_LT(MainQueue::drain(), 2 * 3);
        EXPECT_FLOAT_EQ(value->manValRender().value(), last);
        EXPECT_FLOAT_EQ(value->inputValue(), last);
    }
}

TEST(FloatValueTest, AnUnsmoothedUnmappedSetAlsoSetsTheRenderedValue) {
    auto plain = FloatValue::create(0);
    auto smoothed = FloatValue::create(0);
    smoothed->setManualSmoothing(0.5f);
    plain->setValue(0.6f);
    smoothed->setValue(0.6f);
    settle();
    EXPECT_FLOAT_EQ(plain->renderedValue(), 0.6f);
    EXPECT_FLOAT_EQ(smoothed->renderedValue(), 0);
}

TEST(FloatValueTest, MirrorStaysActiveUntilTheLastSetHasSettled) {
    std::vector<std::function<void()>> scheduled;
    KeyedDebouncer::shared().setSchedulerForTesting([&](double seconds, std::function<void()> work) {
        EXPECT_DOUBLE_EQ(seconds, 0.05);
        scheduled.push_back(std::move(work));
    });
    auto value = FloatValue::create(0);
    Announcements unobserved(value->manValRender());
    value->setValue(0.2f);
    value->setValue(0.3f);
    settle();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_TRUE(value->manValRender().isActive());
    scheduled[0]();  // replaced by the second set
    EXPECT_TRUE(value->manValRender().isActive());
    scheduled[1]();
    EXPECT_FALSE(value->manValRender().isActive());
    EXPECT_EQ(unobserved.count, 0);  // shown by no view: never announced

    value->manValRender().setObserverCount(1);
    Announcements observed(value->manValRender());
    value->setValue(0.4f);
    settle();
    EXPECT_EQ(observed.count, 2);  // the value, then the active flag
    KeyedDebouncer::shared().setSchedulerForTesting(nullptr);
}

TEST(FloatValueTest, OnlyASetWhileMappedToMIDIRaisesTheOverride) {
    for (auto [kind, expected] : {std::pair{ParameterSource::midi, true}, std::pair{ParameterSource::osc, false}}) {
        auto value = FloatValue::create(0);
        value->setMap(mapping(kind));
        value->setValue(0.5f);
        settle();
        EXPECT_EQ(value->pendingMidiOverride(), expected) << rawValue(kind);
    }
}

TEST(FloatValueTest, ManualValueIgnoresChangesBelowTheThreshold) {
    auto value = FloatValue::create(0);
    runFrame([&] { value->applyValue(0.00005f); });
    EXPECT_FLOAT_EQ(value->manualValue(), 0);
    runFrame([&] { value->applyValue(0.0002f); });
    EXPECT_FLOAT_EQ(value->manualValue(), 0.0002f);
}

TEST(FloatValueTest, ResetReturnsToTheDefaultOrKeepsTheValue) {
    auto value = FloatValue::create(0.2f);
    value->setValue(0.9f);
    value->resetToDefault();
    settle();
    settle();
    EXPECT_FLOAT_EQ(value->inputValue(), 0.2f);
    value->defaultValue.reset();
    value->setValue(0.7f);
    settle();
    value->resetToDefault();
    settle();
    settle();
    EXPECT_FLOAT_EQ(value->inputValue(), 0.7f);
}

// MARK: Mapping hooks

TEST(FloatValueTest, MappingsCreateTheModulatorTheirKindNeeds) {
    auto value = FloatValue::create(0);
    value->setMap(mapping(ParameterSource::lfo));
    ASSERT_TRUE(value->lfo());
    EXPECT_EQ(value->lfo()->type(), LFOType::sine);
    auto lfo = value->lfo();
    value->setMap(mapping(ParameterSource::lfo));
    EXPECT_EQ(value->lfo(), lfo);
    value->setMap(mapping(ParameterSource::laser, 2));
    EXPECT_FALSE(value->laserLFO());
    value->setMap(mapping(ParameterSource::laser, 0));
    ASSERT_TRUE(value->laserLFO());
    EXPECT_EQ(value->laserLFO()->waveform(), LFOType::ramp);
    EXPECT_FLOAT_EQ(value->laserLFO()->cycles(), 1);
    value->setMap(mapping(ParameterSource::sequencer));
    value->setMap(mapping(ParameterSource::loop));
    value->setMap(std::nullopt);
    EXPECT_TRUE(value->sequencer());
    EXPECT_TRUE(value->loopRecorder());
    EXPECT_EQ(value->lfo(), lfo);  // never removed here

    settle();
    EXPECT_EQ(value->renderLFO(), lfo);
    EXPECT_EQ(value->renderSequencer(), value->sequencer());
    EXPECT_EQ(value->renderLaserLFO(), value->laserLFO());
    EXPECT_EQ(value->renderLoopRecorder(), value->loopRecorder());
    EXPECT_FALSE(value->isMappedOnRenderThread());
}

TEST(FloatValueTest, MappingLabels) {
    struct Case {
        ParameterSourceData mapping;
        std::optional<std::string> label;
    };
    ParameterSourceData colour(ParameterSource::artnet, 0, std::nullopt, std::nullopt,
                               ArtNetColorBinding{ArtNetColorModel::hsv, 1});
    const Case cases[] = {
        {ParameterSourceData::dovuChannel(3), "CH 3"},
        {ParameterSourceData(ParameterSource::osc, 0, "/fader/1"), "/fader/1"},
        {mapping(ParameterSource::audio, 0), "BAND 1"},
        {mapping(ParameterSource::rhythm, 2), "HIHAT"},
        {mapping(ParameterSource::rhythmDominant, 7), "KICK"},
        {mapping(ParameterSource::audioLow), "BASS"},
        {mapping(ParameterSource::transport, 1), "START"},
        {mapping(ParameterSource::transport, 0), "STOP"},
        {mapping(ParameterSource::zid, 17), "DECK B \u00B7 BPM"},
        {mapping(ParameterSource::artnet, 512), "U1 \u00B7 CH 1"},
        {colour, "U0 \u00B7 CH 2 | SAT"},
        {mapping(ParameterSource::lfo), "4 BARS | SINE"},
        {mapping(ParameterSource::sequencer), "8 STEPS | 1/16"},
        {mapping(ParameterSource::midi), std::nullopt},
    };
    for (const Case& c : cases) {
        auto value = FloatValue::create(0);
        value->setMap(c.mapping);
        EXPECT_EQ(value->mapDetailText(), c.label) << rawValue(c.mapping.source);
    }
    EXPECT_EQ(FloatValue::create(0)->mapDetailText(), std::nullopt);
}

TEST(FloatValueTest, ModulatorChangesRefreshTheLabelOnTheMainQueue) {
    auto value = FloatValue::create(0);
    value->setMap(mapping(ParameterSource::lfo));
    MainQueue::drain();
    Announcements announcements(*value);
    value->lfo()->setType(LFOType::square);
    EXPECT_EQ(value->mapDetailText(), "4 BARS | SINE");
    MainQueue::drain();
    EXPECT_EQ(value->mapDetailText(), "4 BARS | SQUARE");
    EXPECT_EQ(announcements.count, 1);
}

TEST(FloatValueTest, CopyStateSharesModulatorsAndLayers) {
    auto source = FloatValue::create(0.7f);
    source->setMap(mapping(ParameterSource::lfo));
    source->addCombineLayer(CombineOp::add, FloatValue::create(0.1f));
    source->isfScaling = {0, 4};
    auto copy = FloatValue::create(0);
    copy->copyState(*source);
    settle();
    EXPECT_FLOAT_EQ(copy->inputValue(), 0.7f);
    EXPECT_EQ(copy->lfo(), source->lfo());
    EXPECT_EQ(copy->scale(), source->scale());
    EXPECT_EQ(copy->combineLayers(), source->combineLayers());
    EXPECT_EQ(source->combineLayers()[0]->input()->combineParent.lock(), copy);  // the value that copied last
    EXPECT_EQ(copy->isfScaling, source->isfScaling);
    source->lfo()->setType(LFOType::square);
    MainQueue::drain();
    EXPECT_EQ(source->mapDetailText(), "4 BARS | SQUARE");
    EXPECT_EQ(copy->mapDetailText(), "4 BARS | SQUARE");
}

TEST(FloatValueTest, CombineLayerListEdits) {
    auto value = FloatValue::create(0);
    Announcements announcements(*value);
    value->removeAllCombineLayers();
    EXPECT_EQ(announcements.count, 0);
    auto first = value->addCombineLayer(CombineOp::multiply, FloatValue::create(1));
    auto second = value->addCombineLayer(CombineOp::max, FloatValue::create(1));
    EXPECT_TRUE(first->enabled());
    settle();
    EXPECT_EQ(value->renderCombineLayers().size(), 2u);
    second->setEnabled(false);  // the render-side list follows the switch
    settle();
    ASSERT_EQ(value->renderCombineLayers().size(), 1u);
    EXPECT_EQ(value->renderCombineLayers()[0].input, first->input());
    value->removeCombineLayer(first->id);
    settle();
    EXPECT_EQ(value->combineLayers().size(), 1u);
    EXPECT_TRUE(value->renderCombineLayers().empty());
}

// MARK: Display text

TEST(FloatValueTest, FormattedValues) {
    struct Case {
        ISFParamScale range;
        std::optional<float> step;
        bool labels;
        float input;
        const char* text;
    };
    const Case cases[] = {
        {{0, 10}, std::nullopt, false, 0.5f, "5.00"}, {{0, 200}, std::nullopt, false, 0.5f, "100"},
        {{0, 2}, 1, true, 0.45f, "two"},              {{0, 2}, 1, true, 0.9f, "three"},
        {{0, 3}, 1, true, 1.0f, "3.00"},              {{0, 2}, std::nullopt, true, 0.5f, "1.00"},
    };
    for (const Case& c : cases) {
        auto value = FloatValue::create(0);
        value->isfScaling = c.range;
        value->step = c.step;
        if (c.labels) value->stepLabels = std::vector<std::string>{"one", "two", "three"};
        EXPECT_EQ(value->formattedValue(c.input), c.text) << c.text;
    }
    auto formatted = FloatValue::create(0);
    formatted->isfScaling = {0, 100};
    formatted->valueFormatter = [](float v) { return std::to_string(static_cast<int>(v)) + "%"; };
    EXPECT_EQ(formatted->formattedValue(0.25f), "25%");
}

// MARK: Frame evaluation

TEST(FloatValueTest, UnchangedUnmappedValuesAreCheapAfterTheFirstFrame) {
    auto project = Project::create();
    auto value = FloatValue::create(0.5f);
    EXPECT_TRUE(evaluate(*value, project.get(), 7));
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.5f);
    EXPECT_FALSE(evaluate(*value, project.get(), 7));
    EXPECT_FALSE(evaluate(*value, project.get(), 8));
    EXPECT_EQ(value->renderCache().lastRenderedFrame, 8u);

    value->setValue(0.5f);
    settle();
    EXPECT_TRUE(evaluate(*value, project.get(), 9));  // once after every set by hand
    EXPECT_FALSE(evaluate(*value, project.get(), 10));
}

TEST(FloatValueTest, ManualSmoothingMovesPartOfTheWayEachFrame) {
    auto project = Project::create();
    auto value = FloatValue::create(0);
    value->setManualSmoothing(0.5f);
    value->setValue(1);
    settle();
    for (float expected : {0.5f, 0.75f, 0.875f}) {
        EXPECT_TRUE(evaluate(*value, project.get(), 1));
        EXPECT_FLOAT_EQ(value->renderedValue(), expected);
    }
    auto falling = FloatValue::create(0);
    falling->setManualSmoothing(0.5f);
    falling->setValue(-1);
    settle();
    evaluate(*falling, project.get(), 1);
    EXPECT_FLOAT_EQ(falling->renderedValue(), 0);  // the floor also catches negative values
}

TEST(FloatValueTest, NonFiniteInputsNeverEnterTheSmoothing) {
    auto project = Project::create();
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        // By hand.
        auto value = FloatValue::create(0);
        value->setManualSmoothing(0.5f);
        value->setValue(1);
        settle();
        evaluate(*value, project.get(), 1);
        value->setValue(bad);
        settle();
        evaluate(*value, project.get(), 2);
        EXPECT_FLOAT_EQ(value->smoothValue(), 0.5f) << bad;  // the last finite output holds
        value->setValue(1);
        settle();
        evaluate(*value, project.get(), 3);
        EXPECT_FLOAT_EQ(value->renderedValue(), 0.75f) << bad;

        // From a mapped source.
        auto mapped = mappedToClock(0);
        mapped->setManualSmoothing(0.5f);
        project->time().time = 1;
        evaluate(*mapped, project.get(), 1);
        project->time().time = bad;
        evaluate(*mapped, project.get(), 2);
        EXPECT_FLOAT_EQ(mapped->smoothValue(), 0.5f) << bad;
        project->time().time = 1;
        evaluate(*mapped, project.get(), 3);
        EXPECT_FLOAT_EQ(mapped->renderedValue(), 0.75f) << bad;
    }
}

TEST(FloatValueTest, ASwitchedOffMappingRendersTheHandValueThroughCurveAndShaper) {
    auto project = Project::create();
    auto value = FloatValue::create(0.5f);
    auto off = mapping(ParameterSource::time);
    off.mappingEnabled = false;
    value->setMap(off);
    value->setTransferCurveEnabled(true);
    value->setTransferCurvePoints({{UUID::random(), 1, 0.5}, {UUID::random(), 0, 0}});
    settle();
    project->time().time = 0.9f;
    for (uint64_t frame = 1; frame <= 2; ++frame) {
        EXPECT_TRUE(evaluate(*value, project.get(), frame));
        EXPECT_NEAR(value->renderedValue(), 0.25f, 1e-5);
    }
}

TEST(FloatValueTest, CombineLayersFoldIntoTheMappedValue) {
    auto project = Project::create();
    project->time().time = 0.8f;
    auto value = mappedToClock(0);
    value->addCombineLayer(CombineOp::multiply, FloatValue::create(0.5f));
    settle();
    evaluate(*value, project.get(), 1);
    EXPECT_FLOAT_EQ(value->combineBaseReadout(), 0.8f);
    EXPECT_FLOAT_EQ(value->combineReadout(), 0.4f);
    EXPECT_NEAR(value->renderedValue(), 0.4f, 1e-5);
}

TEST(FloatValueTest, MappingSwitchInputDecidesWhetherTheMappingActs) {
    auto project = Project::create();
    project->time().time = 0.8f;
    auto value = mappedToClock(0.1f);
    auto mappingSwitch = BoolValue::create(false);
    value->setMappingEnabledInput(mappingSwitch);
    settle();
    evaluate(*value, project.get(), 1);
    EXPECT_NEAR(value->renderedValue(), 0.1f, 1e-5);
    mappingSwitch->setIsOn(true);
    settle();
    evaluate(*value, project.get(), 2);
    EXPECT_NEAR(value->renderedValue(), 0.8f, 1e-5);
}

TEST(FloatValueTest, TimelineAutomationAndControllerOverride) {
    auto project = Project::create();
    auto timeline = std::make_shared<testing::FakeTimelineAutomation>();
    project->setTimeline(timeline);
    auto value = FloatValue::create(0.2f);
    settle();
    timeline->laneValues[value->id()] = 0.6;
    EXPECT_TRUE(evaluate(*value, project.get(), 1));
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.6f);

    testing::LogCapture capture;
    timeline->touched.insert(value->id());
    evaluate(*value, project.get(), 2);
    evaluate(*value, project.get(), 3);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.2f);  // evaluated as usual
    EXPECT_TRUE(value->cachedAutomationOverridden());
    EXPECT_FALSE(value->automationOverridden());  // the render thread only posts
    auto lines = capture.linesStartingWith("[TLAUTO-DEBUG-OVERRIDE] controller override ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[TLAUTO-DEBUG-OVERRIDE] controller override " + value->id().uuidString().substr(0, 4));
    MainQueue::drain();
    EXPECT_TRUE(value->automationOverridden());
    EXPECT_EQ(timeline->overriddenCount, 1);

    timeline->touched.clear();
    evaluate(*value, project.get(), 4);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.2f);  // the override holds
    timeline->generation = 1;
    evaluate(*value, project.get(), 5);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.6f);
    EXPECT_FALSE(value->cachedAutomationOverridden());
    MainQueue::drain();
    EXPECT_FALSE(value->automationOverridden());
}

TEST(FloatValueTest, TouchedValuesAreRecordedWhileTheTimelineRecords) {
    auto project = Project::create();
    auto timeline = std::make_shared<testing::FakeTimelineAutomation>();
    project->setTimeline(timeline);
    auto value = FloatValue::create(0.3f);
    settle();
    timeline->laneValues[value->id()] = 0.9;
    timeline->touched.insert(value->id());
    timeline->recording = true;
    timeline->head = 2.5;
    evaluate(*value, project.get(), 1);
    ASSERT_EQ(timeline->recorded.size(), 1u);
    EXPECT_DOUBLE_EQ(timeline->recorded[0].time, 2.5);
    EXPECT_NEAR(timeline->recorded[0].value, 0.3, 1e-6);
    EXPECT_FALSE(value->cachedAutomationOverridden());
}

TEST(FloatValueTest, AHandSetWhileMappedToMIDITellsTheMIDIManagerOnce) {
    auto project = Project::create();
    auto value = FloatValue::create(0);
    value->setMap(mapping(ParameterSource::midi));
    value->setValue(0.4f);
    settle();
    evaluate(*value, project.get(), 1);
    evaluate(*value, project.get(), 2);
    EXPECT_FALSE(value->pendingMidiOverride());
    MIDIParameterMappings& midi = project->midiManager();
    std::lock_guard lock(midi.overrideLock);
    EXPECT_EQ(midi.midiManualOverrides.size(), 1u);
    EXPECT_TRUE(midi.midiManualOverrides.contains(value->id()));
}

TEST(FloatValueTest, MappedValuesUpdateTheirMirrorAtMostFifteenTimesASecond) {
    auto project = Project::create();
    auto hidden = mappedToClock(0);
    hidden->manValRender().setObserverCount(1);
    auto shown = FloatValue::create(0);
    auto displayed = mapping(ParameterSource::time);
    displayed.displayValue = true;
    shown->setMap(displayed);
    shown->manValRender().setObserverCount(1);
    settle();

    auto frameAt = [&](double now, float clock, uint64_t frame) {
        RenderClock::setFixedTimeForTesting(now);
        project->time().time = clock;
        project->renderFrame = frame;
        runFrame([&] {
            hidden->updateForFrame(nullptr, project.get(), nullptr);
            shown->updateForFrame(nullptr, project.get(), nullptr);
        });
        MainQueue::drain();
    };
    frameAt(500.0, 0.3f, 1);
    EXPECT_NEAR(shown->manValRender().value(), 0.3f, 1e-5);
    frameAt(500.03, 0.6f, 2);
    EXPECT_NEAR(shown->manValRender().value(), 0.3f, 1e-5);
    frameAt(500.07, 0.6f, 3);
    EXPECT_NEAR(shown->manValRender().value(), 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(hidden->manValRender().value(), 0);  // no display switch: never updated
    RenderClock::setFixedTimeForTesting(-1);
}

// The batch fetches values, modulators and layer inputs ahead of evaluating them; a list longer
// than its fetch distances, with gaps and every kind of value, must evaluate exactly as calling
// each value in turn does.
TEST(FloatValueTest, ABatchEvaluatesLikeEachValueInTurn) {
    auto project = Project::create();
    auto makeList = [] {
        std::vector<std::shared_ptr<FloatValue>> values;
        auto sharedInput = FloatValue::create(0.25f);
        for (int i = 0; i < 45; ++i) {
            if (i % 11 == 5) {
                values.push_back(nullptr);
                continue;
            }
            auto value = FloatValue::create(static_cast<float>(i) / 45);
            switch (i % 5) {
                case 0: break;
                case 1: value->setMap(mapping(ParameterSource::lfo)); break;
                case 2:
                    value->setMap(mapping(ParameterSource::time));
                    value->addCombineLayer(CombineOp::add, FloatValue::create(0.1f));
                    value->addCombineLayer(CombineOp::multiply, sharedInput);
                    break;
                case 3:
                    value->setMap(mapping(ParameterSource::lfo));
                    value->addCombineLayer(CombineOp::max, values.size() > 2 && values[values.size() - 2]
                                                                  ? values[values.size() - 2]
                                                                  : sharedInput);
                    break;
                case 4: value->setManualSmoothing(0.5f); break;
            }
            values.push_back(std::move(value));
        }
        values.push_back(sharedInput);
        return values;
    };
    auto batch = makeList();
    auto oneByOne = makeList();
    settle();
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        project->renderFrame = frame;
        project->time().update(static_cast<float>(frame) * 0.37f, 120, 0, 0);
        if (frame == 2) {
            batch[0]->setValue(0.9f);
            oneByOne[0]->setValue(0.9f);
            settle();
        }
        size_t batchChanged = 0;
        size_t changed = 0;
        runFrame([&] {
            batchChanged = FloatValue::updateAllForFrame(batch, nullptr, project.get(), nullptr);
            for (const auto& value : oneByOne)
                if (value && value->updateForFrame(nullptr, project.get(), nullptr)) ++changed;
        });
        EXPECT_EQ(batchChanged, changed) << "frame " << frame;
        for (size_t i = 0; i < batch.size(); ++i) {
            ASSERT_EQ(batch[i] == nullptr, oneByOne[i] == nullptr);
            if (!batch[i]) continue;
            EXPECT_EQ(batch[i]->renderedValue(), oneByOne[i]->renderedValue()) << "value " << i << " frame " << frame;
            EXPECT_EQ(batch[i]->combineReadout(), oneByOne[i]->combineReadout()) << "value " << i << " frame " << frame;
        }
    }
}

TEST(FloatValueTest, AValueReachedThroughItsOwnLayersDoesNotRecurse) {
    auto project = Project::create();
    auto value = mappedToClock(0);
    value->addCombineLayer(CombineOp::add, value);
    settle();
    evaluate(*value, project.get(), 1);  // returns instead of overflowing the stack
    value->removeAllCombineLayers();
    settle();
}

// MARK: Stored form

TEST(FloatValueTest, TheEmptyObjectReadsAsANewValue) {
    auto value = decodeFromBytes<std::shared_ptr<FloatValue>>("{}");
    EXPECT_FLOAT_EQ(value->inputValue(), 0);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0);
    EXPECT_FLOAT_EQ(value->smoothValue(), 0);
    EXPECT_FLOAT_EQ(value->renderCache().value, 0);
    EXPECT_FALSE(value->defaultValue);
    EXPECT_FALSE(value->map());
    EXPECT_FALSE(value->lfo() || value->sequencer() || value->laserLFO() || value->loopRecorder());
    EXPECT_TRUE(value->combineLayers().empty());
    EXPECT_EQ(value->isfScaling, (ISFParamScale{0, 1}));
    EXPECT_EQ(value->quilloraListenerChannel(), 1);
    EXPECT_FALSE(value->transferCurveEnabled());
    EXPECT_EQ(value->transferCurveMode(), TransferCurveMode::linear);
}

TEST(FloatValueTest, AFullValueRoundTrips) {
    nlohmann::json stored = testing::valueFixture("float_full.json");
    auto value = decodeFromJSON<std::shared_ptr<FloatValue>>(stored);
    EXPECT_EQ(value->id().uuidString(), "0B1F2E9A-5C4D-4E3F-8A7B-1C2D3E4F5A6B");
    EXPECT_FLOAT_EQ(value->inputValue(), 0.4f);
    EXPECT_EQ(value->defaultValue, std::optional<float>(0.5f));
    ASSERT_TRUE(value->lfo());
    EXPECT_EQ(value->lfo()->type(), LFOType::triangle);
    EXPECT_EQ(value->combineLayers().size(), 1u);
    EXPECT_EQ(value->combineLayers()[0]->input()->combineParent.lock(), value);
    EXPECT_EQ(value->renderCombineLayers().size(), 1u);
    EXPECT_TRUE(value->mappingEnabledInput()->isOn());
    EXPECT_EQ(value->transferCurvePoints().size(), 2u);
    EXPECT_FLOAT_EQ(value->transferCurvePoints()[0].input, 1);  // kept in stored order
    EXPECT_EQ(value->mapDetailText(), "BAND 3");
    EXPECT_EQ(value->quilloraListenerChannel(), 3);
    EXPECT_FLOAT_EQ(value->scale()->minValue(), 0.1f);

    nlohmann::json written = encodeToJSON(value);
    EXPECT_FALSE(written.contains("some_future_key"));
    EXPECT_FALSE(written.contains("attenuator_input"));  // an add layer has no attenuator shape
    auto again = decodeFromJSON<std::shared_ptr<FloatValue>>(written);
    EXPECT_EQ(encodeToJSON(again), written);
}

TEST(FloatValueTest, AnAttenuatorShapedLayerIsAlsoWrittenInTheOlderForm) {
    auto value = FloatValue::create(0.2f);
    value->setMap(mapping(ParameterSource::audioLow));
    auto layer = value->addCombineLayer(CombineOp::multiply, FloatValue::create(0.5f));
    nlohmann::json written = encodeToJSON(value);
    ASSERT_TRUE(written.contains("attenuator_input"));
    EXPECT_EQ(written["attenuator_input"], encodeToJSON(layer->input()));
    auto read = decodeFromJSON<std::shared_ptr<FloatValue>>(written);
    ASSERT_EQ(read->combineLayers().size(), 1u);  // from "combine_layers"; the older key is ignored
    EXPECT_EQ(read->combineLayers()[0]->id, layer->id);

    layer->setEnabled(false);
    EXPECT_FALSE(encodeToJSON(value).contains("attenuator_input"));
    layer->setEnabled(true);
    value->addCombineLayer(CombineOp::multiply, FloatValue::create(0.5f));
    EXPECT_FALSE(encodeToJSON(value).contains("attenuator_input"));
    settle();
}

// Each level's only layer is an enabled multiply over the next level, so every level also has
// the older attenuator form.
std::shared_ptr<FloatValue> multiplyChain(int levels) {
    auto value = FloatValue::create(0.5f);
    for (int i = 0; i < levels; ++i) {
        auto outer = FloatValue::create(0.5f);
        outer->setMap(mapping(ParameterSource::audioLow));
        outer->addCombineLayer(CombineOp::multiply, value);
        value = outer;
    }
    return value;
}

int layerDepth(const FloatValue& value) {
    int depth = 0;
    for (const FloatValue* at = &value; at->combineLayers().size() == 1; at = at->combineLayers()[0]->input().get())
        ++depth;
    return depth;
}

TEST(FloatValueTest, NestedAttenuatorShapedLayersWriteInSizeLinearInTheirDepth) {
    const size_t oneLevel = encodeToJSON(multiplyChain(1)).dump().size();
    for (int levels : {2, 8, 16}) {
        nlohmann::json written = encodeToJSON(multiplyChain(levels));
        EXPECT_LE(written.dump().size(), static_cast<size_t>(levels) * oneLevel) << levels;
        ASSERT_TRUE(written.contains("attenuator_input")) << levels;
        EXPECT_FALSE(written["attenuator_input"].contains("combine_layers")) << levels;
        EXPECT_FALSE(written["attenuator_input"].contains("attenuator_input")) << levels;

        auto read = decodeFromJSON<std::shared_ptr<FloatValue>>(written);
        EXPECT_EQ(layerDepth(*read), levels);
        EXPECT_EQ(encodeToJSON(read), written) << levels;
    }
    // A reader that knows only the older key still finds the input's own settings there.
    nlohmann::json older = encodeToJSON(multiplyChain(3));
    older.erase("combine_layers");
    auto read = decodeFromJSON<std::shared_ptr<FloatValue>>(older);
    ASSERT_EQ(read->combineLayers().size(), 1u);
    EXPECT_EQ(read->combineLayers()[0]->op(), CombineOp::multiply);
    EXPECT_EQ(read->combineLayers()[0]->input()->map()->source, ParameterSource::audioLow);
    settle();
}

TEST(FloatValueTest, OlderAttenuatorSourcesBecomeCombineLayers) {
    auto value = decodeFromJSON<std::shared_ptr<FloatValue>>(testing::valueFixture("float_legacy_attenuator_source.json"));
    ASSERT_EQ(value->combineLayers().size(), 1u);
    const CombineLayer& layer = *value->combineLayers()[0];
    EXPECT_EQ(layer.op(), CombineOp::multiply);
    EXPECT_TRUE(layer.enabled());
    EXPECT_FLOAT_EQ(layer.input()->inputValue(), 1);
    ASSERT_TRUE(layer.input()->map());
    EXPECT_EQ(layer.input()->map()->source, ParameterSource::chainMacro);
    EXPECT_EQ(layer.input()->map()->channel, 1);
    EXPECT_EQ(layer.input()->map()->name, menuTitle(ParameterSource::chainMacro) + " 1");
    EXPECT_EQ(layer.input()->map()->channelName, "Channel 1");
    EXPECT_FALSE(value->map()->attenuatorEnabled);
    EXPECT_FALSE(value->map()->attenuatorSource);

    struct Case {
        const char* source;
        int64_t channel;
        ParameterSource kind;
        int64_t newChannel;
        const char* address;
    };
    const Case cases[] = {{"global3", 0, ParameterSource::global, 2, nullptr},
                          {"quilloraListener", 4, ParameterSource::osc, 4, "/quillora/dovu/value/4"},
                          {"color", 3, ParameterSource::global, 0, nullptr},
                          {"audio", 5, ParameterSource::audio, 5, nullptr}};
    for (const Case& c : cases) {
        nlohmann::json stored = {{"map",
                                  {{"source", "lfo"},
                                   {"attenuatorSource", c.source},
                                   {"attenuatorChannel", c.channel},
                                   {"attenuatorEnabled", true}}}};
        auto read = decodeFromJSON<std::shared_ptr<FloatValue>>(stored);
        ASSERT_EQ(read->combineLayers().size(), 1u) << c.source;
        const auto& input = read->combineLayers()[0]->input();
        EXPECT_EQ(input->map()->source, c.kind) << c.source;
        EXPECT_EQ(input->map()->channel, c.newChannel) << c.source;
        if (c.address) {
            EXPECT_EQ(input->map()->oscAddress, std::optional<std::string>(c.address));
        }
    }
}

TEST(FloatValueTest, OlderAttenuatorInputsAreKeptOnlyWhenTheyMatter) {
    auto mapped = decodeFromJSON<std::shared_ptr<FloatValue>>(testing::valueFixture("float_legacy_attenuator_input.json"));
    ASSERT_EQ(mapped->combineLayers().size(), 1u);
    EXPECT_FALSE(mapped->combineLayers()[0]->enabled());
    EXPECT_EQ(mapped->combineLayers()[0]->input()->map()->source, ParameterSource::global);

    auto unmapped = decodeFromBytes<std::shared_ptr<FloatValue>>(
        R"({"map":{"source":"audioLow"},"attenuator_input":{"input_value":1}})");
    EXPECT_TRUE(unmapped->combineLayers().empty());
    auto plain = decodeFromBytes<std::shared_ptr<FloatValue>>(R"({"map":{"source":"audioLow"}})");
    EXPECT_TRUE(plain->combineLayers().empty());
}

TEST(FloatValueTest, LayerRecordsAndReadFailures) {
    auto layered = decodeFromBytes<std::shared_ptr<FloatValue>>(R"({"combine_layers":[{}]})");
    ASSERT_EQ(layered->combineLayers().size(), 1u);
    EXPECT_EQ(layered->combineLayers()[0]->op(), CombineOp::multiply);
    EXPECT_TRUE(layered->combineLayers()[0]->enabled());
    EXPECT_FLOAT_EQ(layered->combineLayers()[0]->input()->inputValue(), 1);

    for (const char* bad : {R"({"combine_layers":[{"op":"divide"}]})", R"({"transfer_curve_mode":"smooth"})",
                            R"({"input_value":"high"})", R"({"transfer_curve_points":{"input":0}})",
                            R"({"attenuator_input":7,"map":{"source":"lfo"}})", R"({"lfo":{"type":1}})"}) {
        try {
            decodeFromBytes<std::shared_ptr<FloatValue>>(bad);
            ADD_FAILURE() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << bad;
            EXPECT_EQ(error.debugDescription(), "Failed to decode FloatValue") << bad;
            EXPECT_TRUE(error.underlyingError()) << bad;
        }
    }
    // Not an object at all: the decoder's own error.
    try {
        decodeFromBytes<std::shared_ptr<FloatValue>>("[1]");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.debugDescription(), "Failed to decode FloatValue");
    }
    // An unreadable mapping is no mapping.
    EXPECT_FALSE(decodeFromBytes<std::shared_ptr<FloatValue>>(R"({"map":42})")->map());
}

TEST(FloatValueTest, LayersBeyondTheCapAreDroppedOnReadAndCannotBeAdded) {
    testing::LogCapture log;
    nlohmann::json stored = {{"combine_layers", nlohmann::json::array()}};
    for (size_t i = 0; i < limits::maximumCombineLayers + 5; ++i)
        stored["combine_layers"].push_back({{"op", i == 0 ? "add" : "multiply"}});
    auto value = decodeFromJSON<std::shared_ptr<FloatValue>>(stored);
    ASSERT_EQ(value->combineLayers().size(), limits::maximumCombineLayers);
    EXPECT_EQ(value->combineLayers()[0]->op(), CombineOp::add);  // the first ones are kept
    EXPECT_EQ(value->renderCombineLayers().size(), limits::maximumCombineLayers);
    bool logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.find("combine_layers") != std::string::npos;
    EXPECT_TRUE(logged);

    EXPECT_EQ(value->addCombineLayer(CombineOp::add, FloatValue::create(1)), nullptr);
    EXPECT_EQ(value->combineLayers().size(), limits::maximumCombineLayers);
    settle();
}

TEST(FloatValueTest, UnreadableTransferCurvePointsAreDroppedAlone) {
    testing::LogCapture log;
    auto value = decodeFromBytes<std::shared_ptr<FloatValue>>(R"({
        "map": {"source": "time"}, "transfer_curve_enabled": true,
        "transfer_curve_points": [
            {"id": "4D5E6F70-8192-43A4-B5C6-D7E8F9012345", "input": -1e308, "output": -1e308},
            {"id": "5E6F7081-92A3-44B5-C6D7-E8F901234567", "input": 0.25, "output": 0.5},
            {"input": 0.5, "output": 1},
            {"id": "6F708192-A3B4-45C6-D7E8-F90123456789", "input": 1e308, "output": 1e308}]})");
    ASSERT_EQ(value->transferCurvePoints().size(), 1u);
    EXPECT_DOUBLE_EQ(value->transferCurvePoints()[0].input, 0.25);
    EXPECT_EQ(log.lines().size(), 3u);

    auto project = Project::create();
    project->time().time = 0.6f;
    evaluate(*value, project.get(), 1);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.5f);  // flat beyond the one point left
    settle();
}

TEST(FloatValueTest, DeepCopiesGetFreshIdentifiersAtEveryLevel) {
    auto inner = FloatValue::create(0.3f);
    inner->addCombineLayer(CombineOp::min, FloatValue::create(0.9f));
    auto value = FloatValue::create(0.5f);
    value->addCombineLayer(CombineOp::add, inner);
    value->setMappingEnabledInput(BoolValue::create(true));
    auto copy = value->deepCopy();
    EXPECT_NE(copy->id(), value->id());
    EXPECT_NE(copy->mappingEnabledInput()->id(), value->mappingEnabledInput()->id());
    ASSERT_EQ(copy->combineLayers().size(), 1u);
    const auto& copiedInner = copy->combineLayers()[0]->input();
    EXPECT_NE(copy->combineLayers()[0]->id, value->combineLayers()[0]->id);
    EXPECT_NE(copiedInner, inner);
    EXPECT_NE(copiedInner->id(), inner->id());
    ASSERT_EQ(copiedInner->combineLayers().size(), 1u);
    EXPECT_NE(copiedInner->combineLayers()[0]->input()->id(), inner->combineLayers()[0]->input()->id());
    EXPECT_FLOAT_EQ(copiedInner->combineLayers()[0]->input()->inputValue(), 0.9f);
    EXPECT_EQ(copiedInner->combineParent.lock(), copy);
    settle();
}

TEST(FloatValueTest, DeepCopiesGiveTheValuesInsideModulatorsFreshIdentifiers) {
    auto value = FloatValue::create(0.5f);
    value->setLfo(LFOSlave::create(LFOType::sine));
    value->setSequencer(Sequencer::create());
    value->setLoopRecorder(LoopRecorder::create());
    auto enable = BoolValue::create(true);
    enable->setLfo(LFOSlave::create(LFOType::square));
    value->setMappingEnabledInput(enable);
    auto inner = FloatValue::create(0.3f);
    inner->setSequencer(Sequencer::create());
    value->addCombineLayer(CombineOp::add, inner);
    auto copy = value->deepCopy();

    struct Pair {
        const char* what;
        UUID original;
        UUID copied;
    };
    const auto& copiedInner = copy->combineLayers()[0]->input();
    const Pair pairs[] = {
        {"LFO trigger", value->lfo()->triggerSource()->id(), copy->lfo()->triggerSource()->id()},
        {"sequencer fill", value->sequencer()->fill()->id(), copy->sequencer()->fill()->id()},
        {"sequencer amount", value->sequencer()->amount()->id(), copy->sequencer()->amount()->id()},
        {"sequencer restart", value->sequencer()->restart()->id(), copy->sequencer()->restart()->id()},
        {"loop input", value->loopRecorder()->inputValue()->id(), copy->loopRecorder()->inputValue()->id()},
        {"loop button", value->loopRecorder()->recButton()->id(), copy->loopRecorder()->recButton()->id()},
        {"switch input's LFO trigger", enable->lfo()->triggerSource()->id(),
         copy->mappingEnabledInput()->lfo()->triggerSource()->id()},
        {"layer input's sequencer amount", inner->sequencer()->amount()->id(), copiedInner->sequencer()->amount()->id()},
    };
    for (const Pair& pair : pairs) EXPECT_NE(pair.original, pair.copied) << pair.what;
    // The copy keeps what the values hold.
    EXPECT_EQ(encodeToJSON(copy->lfo()->triggerSource())["input_value"],
              encodeToJSON(value->lfo()->triggerSource())["input_value"]);
    settle();
}

}  // namespace
}  // namespace quillora
