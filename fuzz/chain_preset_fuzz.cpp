// A saved chain as the chains folder holds it: the chain, its locked effects and MIDI maps.
#include "fuzz/ShaderSlotFuzzing.h"
#include "fuzz/StoredFormFuzzing.h"
#include "model/track/ChainPreset.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillora::fuzzing::readShaderSlotsLikeTheApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::ChainPreset>>(data, size);
}
