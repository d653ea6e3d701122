#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "model/global/Gif.h"
#include "model/values/playlists/MediaURL.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// Where one GIF of a playlist comes from: an item of the GIF search service, downloaded by the
// renderer, or a GIF file on disk.
class GifSource {
public:
    static GifSource giphy(Gif gif) { return GifSource(std::move(gif)); }
    static GifSource local(MediaURL url) { return GifSource(std::move(url)); }

    bool isGiphy() const { return std::holds_alternative<Gif>(value_); }
    bool isLocal() const { return std::holds_alternative<MediaURL>(value_); }
    const Gif* gif() const { return std::get_if<Gif>(&value_); }
    const MediaURL* localURL() const { return std::get_if<MediaURL>(&value_); }

    // The default name of an item: a file's last path component without its extension, a
    // search item's first 30 characters of title, or "Giphy GIF" for an empty title.
    std::string displayName() const;

    // Same case and the same file URL, or the same search item id (titles are not compared).
    friend bool operator==(const GifSource& a, const GifSource& b);

    // {"giphy": {"_0": the item}} or {"local": {"_0": the file URL}}. Reading needs exactly one
    // of the two keys ("Invalid number of keys found, expected one." otherwise).
    static GifSource decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    explicit GifSource(std::variant<Gif, MediaURL> value) : value_(std::move(value)) {}

    std::variant<Gif, MediaURL> value_;
};

template <>
struct Coding<GifSource> {
    static std::string typeName() { return "GifSource"; }
    static GifSource decode(const Decoder& decoder) { return GifSource::decode(decoder); }
    static void encode(Encoder& encoder, const GifSource& source) { source.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::GifSource> {
    size_t operator()(const quillora::GifSource& source) const noexcept;
};
