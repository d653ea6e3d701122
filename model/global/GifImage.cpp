#include "model/global/GifImage.h"

#include "platform/coding/Codable.h"

namespace quillora {

GifImage GifImage::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    GifImage image;
    image.url = container.decode<std::string>("url");
    image.webp = container.decodeIfPresent<std::string>("webp");
    image.mp4 = container.decodeIfPresent<std::string>("mp4");
    image.width = container.decode<std::string>("width");
    image.height = container.decode<std::string>("height");
    return image;
}

void GifImage::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("url", url);
    container.encodeIfPresent("webp", webp);
    container.encodeIfPresent("mp4", mp4);
    container.encode("width", width);
    container.encode("height", height);
}

}  // namespace quillora
