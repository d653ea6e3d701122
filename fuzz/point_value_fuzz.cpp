// A point value: its two float axes and their mappings.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/Point2DValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillora::fuzzing::roundTripCodingInput<std::shared_ptr<quillora::Point2DValue>>(data, size);
}
