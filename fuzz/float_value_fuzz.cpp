// A float value: its mapping, modulators, combine layers and older forms.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/FloatValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::FloatValue>>(data, size);
}
