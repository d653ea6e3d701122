// The user's presets, each form tried on every input: a shader's preset values, a sequencer
// preset file and the envelope preset list kept in the user defaults.
#include <vector>

#include "fuzz/StoredFormFuzzing.h"
#include "model/modulation/ADSRPreset.h"
#include "model/modulation/SequencerPreset.h"
#include "model/parameters/ParameterPresetValue.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::roundTripCodingInput<std::vector<ParameterPresetValue>,
                                         SequencerPreset,
                                         std::vector<ADSRPreset>>(data, size);
}
