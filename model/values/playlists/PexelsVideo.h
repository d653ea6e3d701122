#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// One stock video of the Pexels web service, in the service's own JSON form. Video playlists
// keep it whole inside the project file.
struct PexelsVideo {
    struct User {
        int64_t id = 0;
        std::string name;
        std::string url;
        bool operator==(const User&) const = default;
    };
    struct VideoFile {
        enum class Quality : uint8_t { hd, sd, hls, uhd };
        int64_t id = 0;
        Quality quality = Quality::hd;  // "hd", "sd", "hls", "uhd"; any other text fails the read
        std::string fileType;           // "file_type", a media type such as "video/mp4"
        std::optional<int64_t> width;
        std::optional<int64_t> height;
        std::string link;
        bool operator==(const VideoFile&) const = default;
    };
    struct VideoPicture {
        int64_t id = 0;
        std::string picture;
        int64_t nr = 0;
        bool operator==(const VideoPicture&) const = default;
    };

    int64_t id = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::string url;    // the video's page on the service
    std::string image;  // a still of the video
    int64_t duration = 0;
    User user;
    std::vector<VideoFile> videoFiles;        // "video_files"
    std::vector<VideoPicture> videoPictures;  // "video_pictures"

    bool operator==(const PexelsVideo&) const = default;

    // Every key is required except a video file's "width" and "height".
    static PexelsVideo decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<PexelsVideo> {
    static std::string typeName() { return "PexelsVideo"; }
    static PexelsVideo decode(const Decoder& decoder) { return PexelsVideo::decode(decoder); }
    static void encode(Encoder& encoder, const PexelsVideo& video) { video.encode(encoder); }
};

}  // namespace quillora
