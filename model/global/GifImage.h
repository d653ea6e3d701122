#pragma once

#include <optional>
#include <string>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// One rendition of a GIF of the GIF search service. Width and height stay the service's
// strings; URLs become URLs only where they are used.
struct GifImage {
    std::string url;
    std::optional<std::string> webp;
    std::optional<std::string> mp4;
    std::string width;
    std::string height;

    bool operator==(const GifImage&) const = default;

    // Keys "url", "webp", "mp4", "width", "height"; "webp" and "mp4" may be missing or null
    // and are left out when absent.
    static GifImage decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<GifImage> {
    static std::string typeName() { return "GifImage"; }
    static GifImage decode(const Decoder& decoder) { return GifImage::decode(decoder); }
    static void encode(Encoder& encoder, const GifImage& image) { image.encode(encoder); }
};

}  // namespace quillora
