#pragma once

#include <optional>
#include <string>

#include "model/global/GifImage.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The renditions of one GIF. Its stored form differs from the service's: the 480-wide still is
// read but never written, and the small still is always written (null when absent).
struct GifImages {
    std::optional<GifImage> fixedWidthSmallStill;
    std::optional<GifImage> still480w;
    GifImage fixedWidthSmall;  // stored under "fixed_width_downsampled"
    GifImage fixedWidth;
    GifImage fixedHeight;

    bool operator==(const GifImages&) const = default;

    // Any failure inside the object is one "Wrong type for GifImage" type mismatch.
    static GifImages decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<GifImages> {
    static std::string typeName() { return "GifImages"; }
    static GifImages decode(const Decoder& decoder) { return GifImages::decode(decoder); }
    static void encode(Encoder& encoder, const GifImages& images) { images.encode(encoder); }
};

}  // namespace quillora
