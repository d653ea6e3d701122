// A chain as a project or chain file holds it: its slots, macros, snapshot bank and states.
#include "fuzz/ShaderSlotFuzzing.h"
#include "fuzz/StoredFormFuzzing.h"
#include "model/chain/Chain.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillora::fuzzing::readShaderSlotsLikeTheApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::Chain>>(data, size);
}
