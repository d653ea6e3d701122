#pragma once

#include <memory>

namespace quillora {

class BoolValue;
class Chain;
class FloatValue;
class LFOSlave;
class LoopRecorder;
class MappableParameter;
class Project;
class Sequencer;
class Track;
struct ParameterSourceData;

// The modulator rules shared by the mappable values (float, bool, select).

// Creates the modulator the mapping's kind calls for when the value has none: an LFO (sine) for
// lfo, a sequencer for sequencer, a laser LFO (ramp, 1 cycle) for laser channel 0, a loop
// recorder for loop. Never replaces or removes one. Main thread.
void createModulatorsIfNeeded(MappableParameter& value, const ParameterSourceData& map);

// Fresh identifiers for a copied value and every value it holds, at every level: its switch
// input, the values inside its modulators (the LFO trigger; the sequencer's fill, amount and
// restart; the loop recorder's input and button) and, for a float value, its combine layers
// and their inputs. For a copy not yet shared with the render side. Main thread.
void giveFreshIdentifiers(FloatValue& value);
void giveFreshIdentifiers(BoolValue& value);

// A new LFO of the same waveform with the other's settings (not its running state).
std::shared_ptr<LFOSlave> copyOfLFOSettings(const LFOSlave& other);

// Render thread: a value's own modulators for the frame; 0 without one.
float evaluateLFO(LFOSlave* lfo, Track* track, Project* project, Chain* chain);
float evaluateSequencer(Sequencer* sequencer, Project* project);
float evaluateLoopRecorder(LoopRecorder* recorder, Track* track, Project* project, Chain* chain);

}  // namespace quillora
