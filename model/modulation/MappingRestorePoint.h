#pragma once

#include <functional>
#include <memory>

namespace quillora {

class MappableParameter;
class MIDIParameterMappings;
class UUID;

// A stored operation that puts one parameter value's whole mapping (its mapping record, LFO,
// sequencer, combine layers, shaper settings and MIDI map) back into a state taken earlier.
// Undo steps of mapping edits apply them on the main thread. Copies share the captured state;
// a point whose value is gone does nothing.
struct MappingRestorePoint {
    std::function<void()> apply;

    // The value's state now: mapping record, LFO and sequencer (the objects), combine layers of
    // a float value, a copy of its shaper settings and its MIDI map.
    static MappingRestorePoint capturing(const std::shared_ptr<MappableParameter>& value,
                                         const std::shared_ptr<MIDIParameterMappings>& midiManager);
    // The unmapped state: no mapping record and no MIDI map.
    static MappingRestorePoint unmapped(const std::shared_ptr<MappableParameter>& value,
                                        const std::shared_ptr<MIDIParameterMappings>& midiManager);

    // Drops the parameter's MIDI map when the manager still exists.
    static void removeMIDIMap(const std::weak_ptr<MIDIParameterMappings>& midiManager, const UUID& parameterId);
    static void removeMIDIMap(MIDIParameterMappings* midiManager, const UUID& parameterId);
};

}  // namespace quillora
