// A colour value: its three float channels and their mappings.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/ColorValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::ColorValue>>(data, size);
}
