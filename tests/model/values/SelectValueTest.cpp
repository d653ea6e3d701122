#include "model/values/SelectValue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/values/FloatValue.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/support/ValueFixtures.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

std::vector<std::string> labels(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(std::string(1, static_cast<char>('a' + i)));
    return result;
}

TEST(SelectValueTest, ConstructionClampsTheIndexIntoTheList) {
    struct Case {
        int64_t index;
        int64_t selected;
        std::string label;
    };
    for (const Case& c : {Case{7, 2, "c"}, Case{-3, 0, "a"}, Case{1, 1, "b"}}) {
        auto value = SelectValue::create({"a", "b", "c"}, c.index);
        EXPECT_EQ(value->selected(), c.selected);
        EXPECT_EQ(value->selectedOption(), c.label);
        EXPECT_EQ(value->renderCache().value, c.selected);
        EXPECT_EQ(value->display().selectedIndex.get(), c.selected);
        EXPECT_EQ(value->renderedValue(), 0);
        EXPECT_TRUE(value->renderCache().needsUpdate);
        EXPECT_EQ(value->renderCache().lastRenderedValue, -1);
    }
    auto empty = SelectValue::create({}, 4);
    EXPECT_EQ(empty->selected(), 0);
    EXPECT_EQ(empty->selectedOption(), "");
}

TEST(SelectValueTest, SelectingADisabledOptionMovesToTheNearestEnabledOne) {
    struct Case {
        int options;
        std::set<int64_t> disabled;
        int64_t set;
        int64_t expected;
    };
    const Case cases[] = {
        {5, {1, 2}, 2, 3}, {5, {1, 2}, 1, 0}, {5, {2}, 2, 1},  // the lower neighbour wins a tie
        {3, {0}, 0, 1},                                          // never wraps to the last
        {3, {0, 1}, 0, 2},  {3, {}, 2, 2},  {3, {1}, 2, 2},
    };
    for (const Case& c : cases) {
        auto value = SelectValue::create(labels(c.options), c.options - 1);
        value->setDisabledIndices(c.disabled);
        value->setSelected(c.set);
        EXPECT_EQ(value->selected(), c.expected) << c.set;
        settle();
        EXPECT_EQ(value->renderCache().value, c.expected);
    }
}

TEST(SelectValueTest, AtLeastOneOptionStaysEnabled) {
    auto value = SelectValue::create({"a", "b", "c"}, 2);
    value->setDisabledIndices({0, 1});
    value->toggleDisabled(2);
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0, 1}));
    value->setDisabledIndices({0, 1, 2});
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0, 1}));
    value->toggleDisabled(1);
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0}));
    value->toggleDisabled(9);
    value->toggleDisabled(-1);
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0}));
    settle();
}

TEST(SelectValueTest, DisablingTheSelectedOptionMovesTheSelectionAtOnce) {
    auto value = SelectValue::create({"a", "b", "c", "d"}, 2);
    value->toggleDisabled(2);
    EXPECT_EQ(value->selected(), 1);
    value->setDisabledIndices({0, 1});
    EXPECT_EQ(value->selected(), 2);
    settle();
}

TEST(SelectValueTest, NewOptionsKeepTheChoicesByLabel) {
    auto value = SelectValue::create({"a", "b", "c"}, 1);
    value->toggleDisabled(2);
    value->updateOptions({"c", "x", "b"});
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(value->selectedOption(), "b");
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0}));
    EXPECT_EQ(value->display().selectedIndex.get(), 2);

    value->updateOptions({"x", "y"});
    EXPECT_EQ(value->selected(), 0);
    EXPECT_TRUE(value->disabledIndices().empty());

    value->updateOptions({});  // ignored
    EXPECT_EQ(value->options(), (std::vector<std::string>{"x", "y"}));
    MainQueue::drain();
    settle();
}

TEST(SelectValueTest, ShrinkingOptionsNeverDisableEveryOne) {
    auto value = SelectValue::create({"a", "b", "c", "d"}, 3);
    value->setDisabledIndices({0, 1, 2});
    value->updateOptions({"a", "b"});
    EXPECT_LT(value->disabledIndices().size(), value->options().size());
    MainQueue::drain();
    settle();
}

TEST(SelectValueTest, ALabelSelectsOneMainQueueTurnLater) {
    auto value = SelectValue::create({"a", "b", "c"}, 0);
    value->setSelectedOption("zz");
    EXPECT_EQ(value->selectedOption(), "a");
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    value->setSelectedOption("c");
    EXPECT_EQ(value->selected(), 0);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 2);
    settle();
}

TEST(SelectValueTest, MappingsAddModulatorsAndNeverRemoveThem) {
    auto value = SelectValue::create({"a", "b"}, 0);
    int announcements = 0;
    auto connection = value->objectWillChange.connect([&] { ++announcements; });
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    auto lfo = value->lfo();
    ASSERT_TRUE(lfo);
    EXPECT_EQ(lfo->type(), LFOType::sine);
    value->setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    EXPECT_EQ(value->lfo(), lfo);
    EXPECT_TRUE(value->sequencer());
    value->setMap(ParameterSourceData(ParameterSource::laser, 0));
    EXPECT_TRUE(value->laserLFO());
    value->setMap(ParameterSourceData(ParameterSource::loop, 0));
    EXPECT_TRUE(value->loopRecorder());
    value->setMap(std::nullopt);
    EXPECT_TRUE(value->lfo() && value->sequencer());
    EXPECT_FALSE(value->isLaserHSVParameter());
    EXPECT_GT(announcements, 4);
    value->scale()->setOffset(0.25f);  // the shaper's announcements are the value's too
    int afterMaps = announcements;
    value->scale()->setOffset(0.5f);
    EXPECT_EQ(announcements, afterMaps + 1);
    connection.disconnect();
    settle();
    EXPECT_FALSE(value->isMappedOnRenderThread());
}

struct SnapshotStore final : MIDIParameterMappings {
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID&) override {
        ParameterMIDIMapSnapshot snapshot;
        snapshot.controller = 9;
        return snapshot;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot&, const UUID& id) override { applied.push_back(id); }
    std::vector<UUID> applied;
};

TEST(SelectValueTest, MappingCopiesShareTheShaperAndCarryModulatorSettings) {
    SnapshotStore midi;
    EXPECT_FALSE(SelectValue::create({"a"}, 0)->makeMappingCopy(&midi));

    auto source = SelectValue::create({"a", "b", "c"}, 0);
    source->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    source->lfo()->setMultiplier(TimeMultiplier::x256);
    source->lfo()->triggerSource()->setMap(ParameterSourceData(ParameterSource::midi, 0));
    source->setSequencer(Sequencer::create());
    source->scale()->setMinValue(0.2f);
    source->scale()->setMaxValue(0.7f);
    source->scale()->setInvertValue(true);
    auto copy = source->makeMappingCopy(&midi);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scale, source->scale());
    EXPECT_TRUE(copy->combineLayers.empty());
    EXPECT_NE(copy->lfo, source->lfo());
    EXPECT_EQ(copy->lfo->multiplier(), TimeMultiplier::x256);
    EXPECT_EQ(copy->triggerSourceMap->source, ParameterSource::midi);
    EXPECT_EQ(copy->midiMap->controller, std::optional<uint8_t>(9));
    EXPECT_NE(copy->sequencer, source->sequencer());

    auto target = SelectValue::create({"x", "y"}, 0);
    target->applyMappingCopy(*copy, &midi);
    EXPECT_EQ(target->map(), source->map());
    EXPECT_NE(target->scale(), source->scale());
    EXPECT_FLOAT_EQ(target->scale()->minValue(), 0.2f);
    EXPECT_FLOAT_EQ(target->scale()->maxValue(), 0.7f);
    EXPECT_TRUE(target->scale()->invertValue());
    ASSERT_TRUE(target->lfo());
    EXPECT_EQ(target->lfo()->multiplier(), TimeMultiplier::x256);
    EXPECT_EQ(target->lfo()->triggerSource()->map()->source, ParameterSource::midi);
    EXPECT_TRUE(target->sequencer());
    EXPECT_NE(target->sequencer(), source->sequencer());
    EXPECT_EQ(midi.applied, (std::vector<UUID>{target->id(), target->lfo()->triggerSource()->id()}));
    settle();
}

class SelectValueFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        RenderClock::setFixedTimeForTesting(-1);
        MainQueue::drain();
    }
    // One frame with the project clock (the mapped source) at the given level.
    bool frame(SelectValue& value, float source = 0) {
        project->time().time = source;
        ++project->renderFrame;
        bool changed = false;
        runFrame([&] { changed = value.updateForFrame(nullptr, project.get(), nullptr); });
        return changed;
    }
    // Mapped to the clock, with a shaper whose output is `shaped` whatever the input.
    std::shared_ptr<SelectValue> mappedTo(int options, float shaped) {
        auto value = SelectValue::create(labels(options), 0);
        value->setMap(ParameterSourceData(ParameterSource::time, 0));
        value->scale()->setMinValue(shaped);
        value->scale()->setMaxValue(shaped);
        settle();
        return value;
    }
    std::shared_ptr<Project> project = Project::create();
};

TEST_F(SelectValueFrameTest, AnUnmappedValueReportsOnlyChanges) {
    auto value = SelectValue::create({"a", "b", "c"}, 1);
    EXPECT_TRUE(frame(*value));
    EXPECT_EQ(value->renderedValue(), 1);
    EXPECT_FALSE(frame(*value));
    EXPECT_FALSE(value->renderCache().lastFrameWasDirty);
    value->setSelected(2);
    settle();
    EXPECT_TRUE(frame(*value));
    EXPECT_EQ(value->renderCache().lastRenderedValue, 2);
}

TEST_F(SelectValueFrameTest, TheShapedFloatBecomesAnIndex) {
    struct Case {
        int options;
        float shaped;
        int64_t index;
    };
    const Case cases[] = {
        {4, 0.999f, 3}, {4, 1.0f, 3}, {4, 0.5f, 2}, {4, 0.0f, 0},
        {1, 0.9f, 0},   {1, 0.0f, 0}, {2, 0.5f, 1}, {3, 0.34f, 1},
    };
    for (const Case& c : cases) {
        auto value = mappedTo(c.options, c.shaped);
        frame(*value, 0.3f);
        EXPECT_EQ(value->renderedValue(), c.index) << c.options << " options, " << c.shaped;
    }
}

TEST_F(SelectValueFrameTest, ShapedValuesOutsideTheRangeStayOnTheList) {
    auto value = mappedTo(4, 0.0f);
    value->scale()->setOffset(-0.5f);  // the offset can move the output below 0
    settle();
    frame(*value, 0.3f);
    EXPECT_GE(value->renderedValue(), 0);
    EXPECT_LT(value->renderedValue(), 4);
}

TEST_F(SelectValueFrameTest, AMappedValueIsDirtyEveryFrameAndSkipsDisabledOptions) {
    auto value = mappedTo(4, 0.5f);
    value->setDisabledIndices({2});
    settle();
    EXPECT_TRUE(frame(*value, 0.3f));
    EXPECT_EQ(value->renderedValue(), 1);
    EXPECT_TRUE(frame(*value, 0.3f));
    EXPECT_TRUE(value->renderCache().lastFrameWasDirty);
}

TEST_F(SelectValueFrameTest, WithTheMappingSwitchedOffTheUsersIndexComesThrough) {
    for (int options : {3, 4, 7}) {
        for (int64_t index = 0; index < options; ++index) {
            auto value = SelectValue::create(labels(options), index);
            ParameterSourceData map(ParameterSource::time, 0);
            map.mappingEnabled = false;
            value->setMap(map);
            settle();
            frame(*value, 0.9f);
            EXPECT_EQ(value->renderedValue(), index) << options;
        }
    }
}

TEST_F(SelectValueFrameTest, TheDisplayFollowsAtMostEveryThirtiethOfASecondAndOnlyWhenWanted) {
    RenderClock::setFixedTimeForTesting(100.0);
    auto value = SelectValue::create({"a", "b", "c"}, 0);
    value->setSelected(2);
    settle();
    frame(*value);
    MainQueue::drain();
    EXPECT_EQ(value->display().selectedIndex.get(), 0);  // no view asked

    value->setWantsDisplayUpdates(true);
    value->setSelected(1);
    settle();
    frame(*value);
    RenderClock::setFixedTimeForTesting(100.01);
    value->setSelected(0);
    settle();
    frame(*value);
    MainQueue::drain();
    EXPECT_EQ(value->display().selectedIndex.get(), 1);  // the second change came too soon

    RenderClock::setFixedTimeForTesting(100.05);
    value->setSelected(2);
    settle();
    frame(*value);
    MainQueue::drain();
    EXPECT_EQ(value->display().selectedIndex.get(), 2);
}

TEST_F(SelectValueFrameTest, TheUnmappedStepSkipsADisabledSelection) {
    auto value = SelectValue::create({"a", "b", "c"}, 0);
    bool changed = false;
    runFrame([&] { changed = value->refreshRenderedValue(); });
    EXPECT_FALSE(changed);
    value->setSelected(2);
    settle();
    runFrame([&] { changed = value->refreshRenderedValue(); });
    EXPECT_TRUE(changed);
    EXPECT_EQ(value->renderedValue(), 2);
}

TEST(SelectValueStoredFormTest, RoundTripsTheFixture) {
    nlohmann::json stored = testing::valueFixture("select_full.json");
    auto value = decodeFromJSON<std::shared_ptr<SelectValue>>(stored);
    EXPECT_EQ(value->id().uuidString(), "6B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(value->options(), (std::vector<std::string>{"Add", "Multiply", "Screen", "Overlay"}));
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(value->selectedOption(), "Screen");
    EXPECT_EQ(value->disabledIndices(), (std::set<int64_t>{0}));
    ASSERT_TRUE(value->map());
    EXPECT_EQ(value->map()->source, ParameterSource::lfo);
    ASSERT_TRUE(value->lfo());
    EXPECT_FLOAT_EQ(value->scale()->maxValue(), 0.8f);
    EXPECT_EQ(value->source(), SelectSource::isf);
    EXPECT_TRUE(value->renderCache().map);
    EXPECT_EQ(value->renderCache().value, 2);
    EXPECT_EQ(value->display().selectedIndex.get(), 2);

    nlohmann::json written = encodeToJSON(*value);
    EXPECT_FALSE(written.contains("source"));
    auto again = decodeFromJSON<std::shared_ptr<SelectValue>>(written);
    EXPECT_EQ(encodeToJSON(*again), written);
    EXPECT_EQ(written["disabled_indices"], nlohmann::json::array({0}));
    settle();
}

TEST(SelectValueStoredFormTest, MissingEntriesFallBackToDefaults) {
    auto value = decodeFromBytes<std::shared_ptr<SelectValue>>(
        R"({"options":["a","b","c"],"selected":1,"map":{"source":"lfo","channel":0},"id":12})");
    EXPECT_EQ(value->selected(), 1);
    EXPECT_TRUE(value->disabledIndices().empty());
    EXPECT_TRUE(value->map());
    EXPECT_FALSE(value->lfo());  // the reader's LFO entry replaces the one the mapping made
    EXPECT_EQ(value->renderCache().lastRenderedValue, -1);
    nlohmann::json written = encodeToJSON(*value);
    EXPECT_FALSE(written.contains("disabled_indices"));
    EXPECT_FALSE(written.contains("lfo"));

    auto bare = decodeFromBytes<std::shared_ptr<SelectValue>>(R"({"selected":"x","options":5,"scale":3})");
    EXPECT_TRUE(bare->options().empty());
    EXPECT_EQ(bare->selected(), 0);
    ASSERT_TRUE(bare->scale());
}

TEST(SelectValueStoredFormTest, StoredListsKeepAtMostTheCappedLength) {
    nlohmann::json stored = {{"options", nlohmann::json::array()}, {"disabled_indices", nlohmann::json::array()}};
    for (size_t i = 0; i < limits::maximumListLength + 3; ++i) {
        stored["options"].push_back("o");
        stored["disabled_indices"].push_back(static_cast<int64_t>(limits::maximumListLength + 10));
    }
    stored["disabled_indices"][0] = 1;
    auto value = decodeFromJSON<std::shared_ptr<SelectValue>>(stored);
    EXPECT_EQ(value->options().size(), limits::maximumListLength);
    EXPECT_EQ(value->disabledIndices().count(1), 1u);
    settle();
}

TEST(SelectValueStoredFormTest, ADisabledSetCoveringEveryOptionIsRefusedOnRead) {
    auto value =
        decodeFromBytes<std::shared_ptr<SelectValue>>(R"({"options":["a","b","c"],"disabled_indices":[0,1,2]})");
    EXPECT_TRUE(value->disabledIndices().empty());
    auto moved =
        decodeFromBytes<std::shared_ptr<SelectValue>>(R"({"options":["a","b","c"],"selected":1,"disabled_indices":[1]})");
    EXPECT_EQ(moved->selected(), 0);
    EXPECT_EQ(moved->renderCache().value, 1);  // the frame moves it off the disabled option itself
}

TEST(SelectValueStoredFormTest, OlderListKindsAreReadAndDropped) {
    auto fonts = decodeFromBytes<std::shared_ptr<SelectValue>>(R"({"options":["a"],"source":"fonts"})");
    EXPECT_EQ(fonts->source(), SelectSource::isf);
    for (const char* stored : {R"({"source":"gradients"})", R"({"lfo":7})", R"({"sequencer":"x"})"}) {
        try {
            decodeFromBytes<std::shared_ptr<SelectValue>>(stored);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "SelectValue");
            EXPECT_EQ(error.debugDescription(), "Wrong type for Select Value");
            EXPECT_EQ(error.underlyingError(), nullptr);
        }
    }
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<SelectValue>>("[1]"), DecodingError);
}

TEST(SelectValueStoredFormTest, TheOlderBareMappingKindIsRead) {
    auto value = decodeFromBytes<std::shared_ptr<SelectValue>>(R"({"options":["a","b"],"map":"mod2"})");
    ASSERT_TRUE(value->map());
    EXPECT_EQ(value->map()->source, ParameterSource::chainMacro);
    EXPECT_EQ(value->map()->channel, 1);
}

}  // namespace
}  // namespace quillora
