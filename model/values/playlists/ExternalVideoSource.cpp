#include "model/values/playlists/ExternalVideoSource.h"

#include <functional>

#include "model/values/playlists/LocalMediaNotice.h"
#include "platform/coding/Codable.h"

namespace quillora {

void ExternalVideoSource::postLocalMediaAdded() const {
    if (const MediaURL* url = localURL(); url && url->isFileURL()) LocalMediaNotice::post(url->path());
}

ExternalVideoSource ExternalVideoSource::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    int found = 0;
    const char* key = nullptr;
    for (const char* name : {"pexels", "local", "gif"}) {
        if (container.contains(name)) {
            ++found;
            key = name;
        }
    }
    if (found != 1)
        throw DecodingError::typeMismatch("ExternalVideoSource", container, "Invalid number of keys found, expected one.");
    KeyedDecodingContainer payload = container.nestedContainer(key);
    std::string_view name(key);
    if (name == "pexels") return pexels(payload.decode<PexelsVideo>("_0"));
    if (name == "local") return local(payload.decode<MediaURL>("_0"));
    return gif(payload.decode<Gif>("_0"));
}

void ExternalVideoSource::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    switch (kind()) {
        case Kind::pexels: container.nestedContainer("pexels").encode("_0", *pexelsVideo()); break;
        case Kind::local: container.nestedContainer("local").encode("_0", *localURL()); break;
        case Kind::gif: container.nestedContainer("gif").encode("_0", *gifRecord()); break;
    }
}

}  // namespace quillora

size_t std::hash<quillora::ExternalVideoSource>::operator()(const quillora::ExternalVideoSource& source) const noexcept {
    size_t kind = static_cast<size_t>(source.kind());
    size_t part = 0;
    if (const auto* video = source.pexelsVideo())
        part = std::hash<int64_t>()(video->id);
    else if (const auto* url = source.localURL())
        part = std::hash<quillora::MediaURL>()(*url);
    else
        part = std::hash<std::string>()(source.gifRecord()->id);
    return kind ^ (part + 0x9E3779B97F4A7C15ull + (kind << 6) + (kind >> 2));
}
