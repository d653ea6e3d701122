// The project document as a project folder holds it: tracks, master track, embedded chains,
// input scales and the parts kept as read.
#include "fuzz/ShaderSlotFuzzing.h"
#include "fuzz/StoredFormFuzzing.h"
#include "model/project/Project.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quillora::fuzzing::readShaderSlotsLikeTheApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::Project>>(json);
    return 0;
}
