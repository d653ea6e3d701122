#include "model/values/playlists/GifSourceWrapper.h"

#include "model/values/BoolValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<GifSourceWrapper> GifSourceWrapper::create(GifSource source) {
    return std::make_shared<GifSourceWrapper>(Token{}, std::move(source));
}

GifSourceWrapper::GifSourceWrapper(Token, GifSource source)
    : name(source.displayName(), this), source_(std::move(source)), trigger_(BoolValue::create(false)) {}

GifSourceWrapper::~GifSourceWrapper() = default;

std::shared_ptr<GifSourceWrapper> GifSourceWrapper::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    GifSource source = container.decode<GifSource>("source");
    std::string name = container.decode<std::string>("name");
    auto item = create(std::move(source));
    item->id_ = id;
    item->name = std::move(name);
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("trigger")) item->trigger_ = *trigger;
    return item;
}

void GifSourceWrapper::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encode("source", source_);
    container.encode("name", name.get());
    container.encode("trigger", trigger_);
}

}  // namespace quillora
