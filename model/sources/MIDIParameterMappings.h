#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "model/parameters/ParameterMIDIMapSnapshot.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Project;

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

    // The fast step of received channel-voice events, on the MIDI processing queue: updates
    // the values that mapped parameters read. Values at MIDI 1.0 resolution.
    virtual void receiveNote(uint8_t note, uint8_t channel, bool on, uint8_t velocity);
    virtual void receiveControlChange(uint8_t controller, uint8_t channel, uint8_t value, float unitValue);
    virtual void receiveProgramChange(uint8_t program, uint8_t channel);
    virtual void receivePitchBend(uint8_t channel, uint16_t value);
    // Whether control changes or pitch bends give the main thread work (learning, encoder
    // modes, triggers); read on the processing queue.
    virtual bool needsMainActorForCC() const { return false; }
    virtual bool needsMainActorForPitchbend() const { return false; }

    // The main-thread step of events that need one: learning, triggers and mapping reports.
    virtual void learnOrTriggerNote(uint8_t note, uint8_t channel, Project& project);
    virtual void reportControlChangeMappings(uint8_t controller, uint8_t channel, Project& project);
    virtual bool hasActiveTriggerLearning() const { return false; }
    virtual bool hasActiveLearning() const { return false; }
    virtual void completeTriggerLearnWithControlChange(uint8_t controller, uint8_t channel);
    virtual void completeControlChangeLearn(uint8_t controller, uint8_t channel);
    virtual void fireControlChangeTriggers(uint8_t controller, uint8_t channel, Project& project, float unitValue);
    virtual void learnOrTriggerProgramChange(uint8_t program, uint8_t channel, Project& project);
    virtual void learnOrTriggerPitchBend(uint8_t channel, uint16_t value, Project& project);
};

}  // namespace quillora
