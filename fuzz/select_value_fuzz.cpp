// A select value: its options, mapping and selection.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/SelectValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (quillora::fuzzing::parse(quillora::fuzzing::bytesOf(data, size), json))
        quillora::fuzzing::roundTripCoding<std::shared_ptr<quillora::SelectValue>>(json);
    return 0;
}
