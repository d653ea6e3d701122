// The user's presets, each form tried on every input: a shader's preset values, a sequencer
// preset file and the envelope preset list kept in the user defaults.
#include <vector>

#include "fuzz/StoredFormFuzzing.h"
#include "model/modulation/ADSRPreset.h"
#include "model/modulation/SequencerPreset.h"
#include "model/parameters/ParameterPresetValue.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (!fuzzing::parse(fuzzing::bytesOf(data, size), json)) return 0;
    fuzzing::roundTripCoding<std::vector<ParameterPresetValue>>(json);
    fuzzing::roundTripCoding<SequencerPreset>(json);
    fuzzing::roundTripCoding<std::vector<ADSRPreset>>(json);
    return 0;
}
