// The projection surface: its quads, their masks, points and assigned tracks.
#include "fuzz/StoredFormFuzzing.h"
#include "model/projection/MappedQuad.h"
#include "model/projection/ProjectionSurface.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json json;
    if (!fuzzing::parse(fuzzing::bytesOf(data, size), json)) return 0;
    fuzzing::roundTripCoding<std::shared_ptr<ProjectionSurface>>(json);
    fuzzing::roundTripCoding<std::shared_ptr<MappedQuad>>(json);
    return 0;
}
