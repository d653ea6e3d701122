#include "model/values/playlists/ImageSourceWrapper.h"

#include "model/values/BoolValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<ImageSourceWrapper> ImageSourceWrapper::create(MediaURL url) {
    return std::make_shared<ImageSourceWrapper>(Token{}, std::move(url));
}

ImageSourceWrapper::ImageSourceWrapper(Token, MediaURL url)
    : url(url, this), name(nameFromURL(url), this), trigger_(BoolValue::create(false)) {}

ImageSourceWrapper::~ImageSourceWrapper() = default;

std::shared_ptr<ImageSourceWrapper> ImageSourceWrapper::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    MediaURL url = container.decode<MediaURL>("url");
    std::string name = container.decode<std::string>("name");
    auto item = create(std::move(url));
    item->id_ = id;
    item->name = std::move(name);
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) item->trigger_ = *trigger;
    return item;
}

void ImageSourceWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encode("url", url.get());
    container.encode("name", name.get());
    container.encode("trigger", trigger_);
}

}  // namespace quillora
