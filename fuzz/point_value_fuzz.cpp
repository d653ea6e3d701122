// A point value: its two float axes and their mappings.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/Point2DValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::Point2DValue>>(json);
    return 0;
}
