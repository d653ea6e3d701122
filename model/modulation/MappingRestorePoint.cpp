#include "model/modulation/MappingRestorePoint.h"

#include <optional>
#include <vector>

#include "model/modulation/MinMaxValue.h"
#include "model/parameters/MappableParameter.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

bool holdsMIDIMap(MIDIParameterMappings& manager, const UUID& id) { return manager.snapshotForParameter(id).has_value(); }

}  // namespace

void MappingRestorePoint::removeMIDIMap(const std::weak_ptr<MIDIParameterMappings>& midiManager, const UUID& id) {
    if (auto manager = midiManager.lock()) manager->removeMap(id);
}

void MappingRestorePoint::removeMIDIMap(MIDIParameterMappings* midiManager, const UUID& id) {
    if (midiManager) midiManager->removeMap(id);
}

MappingRestorePoint MappingRestorePoint::capturing(const std::shared_ptr<MappableParameter>& value,
                                                   const std::shared_ptr<MIDIParameterMappings>& midiManager) {
    struct Captured {
        std::weak_ptr<MappableParameter> value;
        std::weak_ptr<MIDIParameterMappings> midiManager;
        UUID id;
        std::optional<ParameterMIDIMapSnapshot> midiSnapshot;
        std::optional<ParameterSourceData> map;
        std::shared_ptr<LFOSlave> lfo;
        std::shared_ptr<Sequencer> sequencer;
        std::optional<std::vector<std::shared_ptr<CombineLayer>>> combineLayers;
        std::shared_ptr<MinMaxValue> scale;
    };
    auto captured = std::make_shared<Captured>();
    captured->value = value;
    captured->midiManager = midiManager;
    captured->id = value->id();
    if (midiManager) captured->midiSnapshot = midiManager->snapshotForParameter(captured->id);
    captured->map = value->map();
    captured->lfo = value->lfo();
    captured->sequencer = value->sequencer();
    if (auto floatValue = std::dynamic_pointer_cast<FloatValue>(value)) captured->combineLayers = floatValue->combineLayers();
    captured->scale = MinMaxValue::create();
    if (value->scale()) captured->scale->copySettings(*value->scale());

    return MappingRestorePoint{[captured] {
        auto target = captured->value.lock();
        if (!target) return;
        if (auto manager = captured->midiManager.lock()) {
            if (captured->midiSnapshot)
                manager->applySnapshot(*captured->midiSnapshot, captured->id);
            else if (holdsMIDIMap(*manager, captured->id))
                removeMIDIMap(captured->midiManager, captured->id);
        }
        target->setMap(captured->map);
        target->setLfo(captured->lfo);
        target->setSequencer(captured->sequencer);
        if (captured->combineLayers)
            if (auto floatValue = std::dynamic_pointer_cast<FloatValue>(target))
                floatValue->setCombineLayers(*captured->combineLayers);
        if (target->scale()) target->scale()->copySettings(*captured->scale);
    }};
}

MappingRestorePoint MappingRestorePoint::unmapped(const std::shared_ptr<MappableParameter>& value,
                                                  const std::shared_ptr<MIDIParameterMappings>& midiManager) {
    std::weak_ptr<MappableParameter> weakValue = value;
    std::weak_ptr<MIDIParameterMappings> weakManager = midiManager;
    return MappingRestorePoint{[weakValue, weakManager] {
        auto target = weakValue.lock();
        if (!target) return;
        if (auto manager = weakManager.lock(); manager && holdsMIDIMap(*manager, target->id()))
            removeMIDIMap(weakManager, target->id());
        target->setMap(std::nullopt);
    }};
}

}  // namespace quillora
