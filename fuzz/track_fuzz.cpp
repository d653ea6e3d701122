// A track as a project holds it: its content, transition, pads and embedded chain.
#include "fuzz/ShaderSlotFuzzing.h"
#include "fuzz/StoredFormFuzzing.h"
#include "model/track/Track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillora::fuzzing::readShaderSlotsLikeTheApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::Track>>(data, size);
}
