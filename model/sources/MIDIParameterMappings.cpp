#include "model/sources/MIDIParameterMappings.h"

namespace quillora {

std::optional<float> MIDIParameterMappings::noteValue(const UUID&) { return std::nullopt; }
std::optional<float> MIDIParameterMappings::programChangeValue(const UUID&) { return std::nullopt; }
std::optional<float> MIDIParameterMappings::pitchBendValue(const UUID&) { return std::nullopt; }
std::optional<float> MIDIParameterMappings::controllerValue(const UUID&) { return std::nullopt; }

std::optional<ParameterMIDIMapSnapshot> MIDIParameterMappings::snapshotForParameter(const UUID&) {
    return std::nullopt;
}

void MIDIParameterMappings::applySnapshot(const ParameterMIDIMapSnapshot&, const UUID&) {}

void MIDIParameterMappings::removeMap(const UUID&) {}

bool MIDIParameterMappings::drivesParameter(const UUID& parameterId) {
    std::optional<ParameterMIDIMapSnapshot> map = snapshotForParameter(parameterId);
    return map && (map->controller || map->noteNumber || map->keytrackerEnabled || map->programNumber);
}

void MIDIParameterMappings::receiveNote(uint8_t, uint8_t, bool, uint8_t) {}
void MIDIParameterMappings::receiveControlChange(uint8_t, uint8_t, uint8_t, float) {}
void MIDIParameterMappings::receiveProgramChange(uint8_t, uint8_t) {}
void MIDIParameterMappings::receivePitchBend(uint8_t, uint16_t) {}
void MIDIParameterMappings::learnOrTriggerNote(uint8_t, uint8_t, Project&) {}
void MIDIParameterMappings::reportControlChangeMappings(uint8_t, uint8_t, Project&) {}
void MIDIParameterMappings::completeTriggerLearnWithControlChange(uint8_t, uint8_t) {}
void MIDIParameterMappings::completeControlChangeLearn(uint8_t, uint8_t) {}
void MIDIParameterMappings::fireControlChangeTriggers(uint8_t, uint8_t, Project&, float) {}
void MIDIParameterMappings::learnOrTriggerProgramChange(uint8_t, uint8_t, Project&) {}
void MIDIParameterMappings::learnOrTriggerPitchBend(uint8_t, uint16_t, Project&) {}

}  // namespace quillora
