#include "model/modulation/MappingRestorePoint.h"

#include <gtest/gtest.h>

#include <map>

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

// MIDI assignments kept in memory.
class FakeMIDIManager : public MIDIParameterMappings {
public:
    std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID& id) override {
        auto found = maps.find(id);
        if (found == maps.end()) return std::nullopt;
        return found->second;
    }
    void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& id) override { maps[id] = snapshot; }
    void removeMap(const UUID& id) override { maps.erase(id); }

    std::map<UUID, ParameterMIDIMapSnapshot> maps;
};

ParameterMIDIMapSnapshot controller(uint8_t number) {
    ParameterMIDIMapSnapshot snapshot;
    snapshot.controller = number;
    return snapshot;
}

TEST(MappingRestorePointTest, RestoresTheWholeMappingOfAFloatValue) {
    auto midi = std::make_shared<FakeMIDIManager>();
    auto value = FloatValue::create(0.5f);
    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    auto lfo = value->lfo();
    value->scale()->setMaxValue(0.4f);
    auto layer = value->addCombineLayer(CombineOp::add, FloatValue::create(0.1f));
    MappingRestorePoint before = MappingRestorePoint::capturing(value, midi);

    // The user learns a controller and remaps the value.
    midi->maps[value->id()] = controller(7);
    value->setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    value->setLfo(LFOSlave::create(LFOType::square));
    value->scale()->setMaxValue(1);
    value->removeAllCombineLayers();

    MappingRestorePoint copy = before;
    copy.apply();
    EXPECT_FALSE(midi->maps.count(value->id()));
    EXPECT_EQ(value->map()->source, ParameterSource::lfo);
    EXPECT_EQ(value->lfo(), lfo);
    EXPECT_EQ(value->sequencer(), nullptr);
    EXPECT_FLOAT_EQ(value->scale()->maxValue(), 0.4f);
    ASSERT_EQ(value->combineLayers().size(), 1u);
    EXPECT_EQ(value->combineLayers()[0], layer);
    testing::settle();
}

TEST(MappingRestorePointTest, RestoresACapturedMIDIMap) {
    auto midi = std::make_shared<FakeMIDIManager>();
    auto value = BoolValue::create(false);
    midi->maps[value->id()] = controller(3);
    MappingRestorePoint before = MappingRestorePoint::capturing(value, midi);
    midi->maps.erase(value->id());
    before.apply();
    ASSERT_TRUE(midi->maps.count(value->id()));
    EXPECT_EQ(midi->maps[value->id()].controller, 3);

    // The unmapped point drops both the mapping record and the MIDI map.
    value->setMap(ParameterSourceData(ParameterSource::midi, 0));
    MappingRestorePoint::unmapped(value, midi).apply();
    EXPECT_FALSE(value->map());
    EXPECT_FALSE(midi->maps.count(value->id()));
    testing::settle();
}

TEST(MappingRestorePointTest, GoneValuesAndManagersAreHarmless) {
    auto midi = std::make_shared<FakeMIDIManager>();
    MappingRestorePoint point = [&] {
        auto value = FloatValue::create(0.5f);
        midi->maps[value->id()] = controller(1);
        return MappingRestorePoint::capturing(value, nullptr);
    }();
    point.apply();  // the value is gone
    EXPECT_EQ(midi->maps.size(), 1u);

    auto value = FloatValue::create(0.5f);
    MappingRestorePoint withoutManager = [&] {
        auto temporary = std::make_shared<FakeMIDIManager>();
        return MappingRestorePoint::capturing(value, temporary);
    }();
    value->setMap(ParameterSourceData(ParameterSource::osc, 0, std::string("/a")));
    withoutManager.apply();  // the manager is gone: the rest still restores
    EXPECT_FALSE(value->map());
    testing::settle();
}

}  // namespace
}  // namespace quillora
