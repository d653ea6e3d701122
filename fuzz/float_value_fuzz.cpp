// A float value: its mapping, modulators, combine layers and older forms.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/FloatValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::FloatValue>>(json);
    return 0;
}
