#include "model/parameters/ParameterMappingCopyData.h"

#include <gtest/gtest.h>

#include "model/modulation/LFOSlave.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/values/BoolValue.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// MIDI assignments kept by parameter id, as the project's MIDI manager keeps them.
struct RecordingMIDI final : MIDIParameterMappings {
    std::unordered_map<UUID, ParameterMIDIMapSnapshot> maps;
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID& id) override {
        auto found = maps.find(id);
        if (found == maps.end()) return std::nullopt;
        return found->second;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& id) override { maps[id] = snapshot; }
};

std::shared_ptr<FloatValue> mappedValue() {
    auto value = FloatValue::create(0.5f);
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    value->lfo()->setFreeSpeed(3);
    value->lfo()->triggerSource()->setMap(ParameterSourceData(ParameterSource::midi, 0));
    value->setSequencer(Sequencer::create());
    value->scale()->setMaxValue(0.25f);
    value->addCombineLayer(CombineOp::add, FloatValue::create(0.1f));
    return value;
}

TEST(ParameterMappingCopyDataTest, CopyingAnUnmappedValueGivesNothing) {
    EXPECT_FALSE(FloatValue::create(0)->makeMappingCopy(nullptr));
    testing::settle();
}

TEST(ParameterMappingCopyDataTest, PastedValuesShareNothingWithTheClipboardOrEachOther) {
    RecordingMIDI midi;
    auto source = mappedValue();
    ParameterMIDIMapSnapshot seven;
    seven.controller = 7;
    ParameterMIDIMapSnapshot nine;
    nine.controller = 9;
    midi.maps[source->id()] = seven;
    midi.maps[source->lfo()->triggerSource()->id()] = nine;
    auto copy = source->makeMappingCopy(&midi);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->midiMap);
    ASSERT_TRUE(copy->triggerSourceMap);
    EXPECT_NE(copy->lfo, source->lfo());
    EXPECT_FLOAT_EQ(copy->scale->maxValue(), 0.25f);
    ASSERT_EQ(copy->combineLayers.size(), 1u);

    auto first = FloatValue::create(0);
    auto second = FloatValue::create(0);
    first->applyMappingCopy(*copy, &midi);
    second->applyMappingCopy(*copy, &midi);
    EXPECT_EQ(first->map(), source->map());
    EXPECT_NE(first->lfo(), second->lfo());
    EXPECT_NE(first->lfo(), copy->lfo);
    EXPECT_FLOAT_EQ(first->lfo()->freeSpeed(), 3);
    first->lfo()->setFreeSpeed(5);
    EXPECT_FLOAT_EQ(second->lfo()->freeSpeed(), 3);
    EXPECT_NE(first->sequencer(), second->sequencer());
    EXPECT_NE(first->combineLayers()[0]->input(), second->combineLayers()[0]->input());
    EXPECT_FLOAT_EQ(first->scale()->maxValue(), 0.25f);
    EXPECT_EQ(midi.maps.at(first->id()).controller, 7);
    EXPECT_EQ(midi.maps.at(first->lfo()->triggerSource()->id()).controller, 9);
    EXPECT_EQ(first->lfo()->triggerSource()->map(), source->lfo()->triggerSource()->map());
    testing::settle();
}

TEST(ParameterMappingCopyDataTest, AClipboardWithoutModulatorsKeepsTheTargetsButReplacesLayers) {
    auto plain = FloatValue::create(0);
    plain->setMap(ParameterSourceData(ParameterSource::osc, 0, "/x"));
    auto copy = plain->makeMappingCopy(nullptr);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->midiMap);
    auto target = mappedValue();
    auto lfo = target->lfo();
    auto sequencer = target->sequencer();
    target->applyMappingCopy(*copy, nullptr);
    EXPECT_EQ(target->lfo(), lfo);
    EXPECT_EQ(target->sequencer(), sequencer);
    EXPECT_TRUE(target->combineLayers().empty());
    testing::settle();
}

TEST(ParameterMappingCopyDataTest, BoolClipboardsResetAFloatsShaper) {
    auto flag = BoolValue::create(false);
    flag->setMap(ParameterSourceData(ParameterSource::midi, 0));
    auto copy = flag->makeMappingCopy(nullptr);
    ASSERT_TRUE(copy);
    auto target = mappedValue();
    target->applyMappingCopy(*copy, nullptr);
    EXPECT_FLOAT_EQ(target->scale()->maxValue(), 1.0f);
    EXPECT_TRUE(target->combineLayers().empty());

    auto onFlag = BoolValue::create(false);
    onFlag->scale()->setMaxValue(0.3f);
    onFlag->applyMappingCopy(*mappedValue()->makeMappingCopy(nullptr), nullptr);
    EXPECT_FLOAT_EQ(onFlag->scale()->maxValue(), 0.3f);
    testing::settle();
}

}  // namespace
}  // namespace quillora
