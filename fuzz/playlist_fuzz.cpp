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
    nlohmann::json json;
    if (!fuzzing::parse(fuzzing::bytesOf(data, size), json)) return 0;
    fuzzing::roundTripCoding<std::shared_ptr<GifSelectValue>>(json);
    fuzzing::roundTripCoding<std::shared_ptr<ImageSelectValue>>(json);
    fuzzing::roundTripCoding<std::shared_ptr<TextSelectValue>>(json);
    fuzzing::roundTripCoding<std::shared_ptr<VideoSelectValue>>(json);
    fuzzing::roundTripCoding<std::shared_ptr<PointCloudSourceSelectValue>>(json);
    return 0;
}
