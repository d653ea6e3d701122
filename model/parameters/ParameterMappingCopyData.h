#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "model/parameters/ParameterMIDIMapSnapshot.h"
#include "model/parameters/ParameterSourceData.h"

namespace quillora {

class CombineLayer;
class LFOSlave;
class MinMaxValue;
class Sequencer;

// The mapping clipboard: one parameter's mapping with its MIDI assignment, shaper, modulators
// and combine layers, to be applied to another parameter.
struct ParameterMappingCopyData {
    std::optional<ParameterSourceData> map;
    std::optional<ParameterMIDIMapSnapshot> midiMap;
    std::shared_ptr<MinMaxValue> scale;
    std::shared_ptr<LFOSlave> lfo;
    std::shared_ptr<Sequencer> sequencer;
    std::optional<ParameterSourceData> triggerSourceMap;
    std::optional<ParameterMIDIMapSnapshot> triggerSourceMidiMap;
    std::vector<std::shared_ptr<CombineLayer>> combineLayers;
};

}  // namespace quillora
