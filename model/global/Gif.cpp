#include "model/global/Gif.h"

#include <functional>

#include "platform/coding/Codable.h"

namespace quillora {

Gif Gif::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    try {
        Gif gif;
        gif.id = container.decode<std::string>("id");
        gif.title = container.decode<std::string>("title");
        gif.images = container.decode<GifImages>("images");
        return gif;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("Gif", decoder, "Wrong type for Gif");
    }
}

void Gif::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("title", title);
    container.encode("images", images);
}

}  // namespace quillora

// By id alone: GIFs equal by id must hash alike whatever their titles.
size_t std::hash<quillora::Gif>::operator()(const quillora::Gif& gif) const noexcept {
    return std::hash<std::string>()(gif.id);
}
