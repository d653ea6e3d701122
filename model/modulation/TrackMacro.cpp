#include "model/modulation/TrackMacro.h"

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

TrackMacro::TrackMacro(std::string initialName, std::shared_ptr<FloatValue> value)
    : name(std::move(initialName), this), value_(std::move(value)) {}

TrackMacro::~TrackMacro() = default;

std::shared_ptr<TrackMacro> TrackMacro::numbered(int position) {
    auto value = FloatValue::create(0.5f);
    value->setDefaultValue(0.5f);
    return std::make_shared<TrackMacro>("Track Macro " + std::to_string(position), std::move(value));
}

std::shared_ptr<TrackMacro> TrackMacro::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    std::string name = container.decode<std::string>("name");
    auto value = container.decode<std::shared_ptr<FloatValue>>("value");
    auto macro = std::make_shared<TrackMacro>(std::move(name), std::move(value));
    macro->id = id;
    return macro;
}

void TrackMacro::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("value", value_);
}

}  // namespace quillora
