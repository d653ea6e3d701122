// The projection surface: its quads, their masks, points and assigned tracks.
#include "fuzz/StoredFormFuzzing.h"
#include "model/projection/MappedQuad.h"
#include "model/projection/ProjectionSurface.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::roundTripCodingInput<std::shared_ptr<ProjectionSurface>,
                                         std::shared_ptr<MappedQuad>>(data, size);
}
