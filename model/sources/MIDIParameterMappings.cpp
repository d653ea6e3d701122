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

}  // namespace quillora
