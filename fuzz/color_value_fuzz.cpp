// A colour value: its three float channels and their mappings.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/ColorValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::ColorValue>>(json);
    return 0;
}
