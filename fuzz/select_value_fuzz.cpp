// A select value: its options, mapping and selection.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/SelectValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::SelectValue>>(data, size);
}
