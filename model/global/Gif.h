#pragma once

#include <cstddef>
#include <string>

#include "model/global/GifImages.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// One GIF of the GIF search service, as its answers list it and as GIF and video sources keep
// it in the project file. Identified, compared and hashed by the service's id.
struct Gif {
    std::string id;
    std::string title;
    GifImages images;

    friend bool operator==(const Gif& a, const Gif& b) { return a.id == b.id; }

    // Any failure inside the object is one "Wrong type for Gif" type mismatch.
    static Gif decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<Gif> {
    static std::string typeName() { return "Gif"; }
    static Gif decode(const Decoder& decoder) { return Gif::decode(decoder); }
    static void encode(Encoder& encoder, const Gif& gif) { gif.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::Gif> {
    size_t operator()(const quillora::Gif& gif) const noexcept;
};
