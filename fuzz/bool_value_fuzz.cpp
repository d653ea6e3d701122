// A bool value: its mapping, triggers and older mapping kinds.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/BoolValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::BoolValue>>(data, size);
}
