// A bool value: its mapping, triggers and older mapping kinds.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/BoolValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::BoolValue>>(json);
    return 0;
}
