#pragma once

#include <mutex>
#include <optional>
#include <unordered_set>

#include "model/parameters/ParameterMIDIMapSnapshot.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The project's MIDI assignments as parameter values see them: the set of parameters taken over
// by hand while mapped to MIDI, the latest controller values per parameter, and the snapshot
// operations of mapping copy and paste. The project's MIDI manager (control/midi) derives from
// it and answers with its assignments; this base has none.
class MIDIParameterMappings {
public:
    virtual ~MIDIParameterMappings() = default;

    // Guards midiManualOverrides, which the MIDI threads share; hold it for every access.
    std::mutex overrideLock;
    std::unordered_set<UUID> midiManualOverrides;

    // Render thread: the value of each kind of assignment, none when it gives none.
    virtual std::optional<float> noteValue(const UUID& parameterId);
    virtual std::optional<float> programChangeValue(const UUID& parameterId);
    virtual std::optional<float> pitchBendValue(const UUID& parameterId);
    virtual std::optional<float> controllerValue(const UUID& parameterId);

    // Main thread: none when the parameter has no assignment.
    virtual std::optional<ParameterMIDIMapSnapshot> snapshotForParameter(const UUID& parameterId);
    virtual void applySnapshot(const ParameterMIDIMapSnapshot& snapshot, const UUID& parameterId);
    // Main thread: drops the parameter's assignment and refreshes the lookups.
    virtual void removeMap(const UUID& parameterId);
    // Main thread: whether the parameter's assignment listens to anything (a controller, a
    // note, the key tracker, a program number or a pitch-bend channel).
    virtual bool drivesParameter(const UUID& parameterId);
};

}  // namespace quillora
