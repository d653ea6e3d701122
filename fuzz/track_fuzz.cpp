// A track as a project holds it: its content, transition, pads and embedded chain.
#include "fuzz/ShaderSlotFuzzing.h"
#include "fuzz/StoredFormFuzzing.h"
#include "model/track/Track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillora::fuzzing::readShaderSlotsLikeTheApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::Track>>(json);
    return 0;
}
