#include "model/values/playlists/GifSource.h"

#include <functional>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

// The first `count` characters (code points) of UTF-8 text.
std::string prefixCharacters(const std::string& text, size_t count) {
    size_t end = 0;
    for (size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

}  // namespace

std::string GifSource::displayName() const {
    if (const MediaURL* url = localURL()) return url->lastPathComponentWithoutExtension();
    const Gif& item = *gif();
    return item.title.empty() ? std::string("Giphy GIF") : prefixCharacters(item.title, 30);
}

bool operator==(const GifSource& a, const GifSource& b) {
    if (a.isLocal() != b.isLocal()) return false;
    if (a.isLocal()) return *a.localURL() == *b.localURL();
    return a.gif()->id == b.gif()->id;
}

GifSource GifSource::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    bool giphy = container.contains("giphy");
    bool local = container.contains("local");
    if (giphy == local)
        throw DecodingError::typeMismatch("GifSource", container, "Invalid number of keys found, expected one.");
    KeyedDecodingContainer payload = container.nestedContainer(giphy ? "giphy" : "local");
    if (giphy) return GifSource::giphy(payload.decode<Gif>("_0"));
    return GifSource::local(payload.decode<MediaURL>("_0"));
}

void GifSource::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    KeyedEncodingContainer payload = container.nestedContainer(isGiphy() ? "giphy" : "local");
    if (const Gif* item = gif())
        payload.encode("_0", *item);
    else
        payload.encode("_0", *localURL());
}

}  // namespace quillora

size_t std::hash<quillora::GifSource>::operator()(const quillora::GifSource& source) const noexcept {
    size_t kind = source.isLocal() ? 1 : 0;
    size_t part = source.isLocal() ? std::hash<quillora::MediaURL>()(*source.localURL())
                                   : std::hash<std::string>()(source.gif()->id);
    return kind ^ (part + 0x9E3779B97F4A7C15ull + (kind << 6) + (kind >> 2));
}
