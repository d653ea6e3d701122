// The playlist values (GIF, image, text, video and point cloud), each tried on every input:
// their items, bookmarks, selection and triggers.
#include "fuzz/StoredFormFuzzing.h"
#include "model/values/playlists/GifSelectValue.h"
#include "model/values/playlists/ImageSelectValue.h"
#include "model/values/playlists/PointCloudSourceSelectValue.h"
#include "model/values/playlists/TextSelectValue.h"
#include "model/values/playlists/VideoSelectValue.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzing::roundTripCodingInput<std::shared_ptr<GifSelectValue>,
                                         std::shared_ptr<ImageSelectValue>,
                                         std::shared_ptr<TextSelectValue>,
                                         std::shared_ptr<VideoSelectValue>,
                                         std::shared_ptr<PointCloudSourceSelectValue>>(data, size);
}
