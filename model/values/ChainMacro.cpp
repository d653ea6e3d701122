#include "model/values/ChainMacro.h"

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<ChainMacro> ChainMacro::create(std::string name) {
    return std::make_shared<ChainMacro>(Token{}, std::move(name));
}

ChainMacro::ChainMacro(Token, std::string name)
    : name(std::move(name), this), value(FloatValue::create(0.5f), this) {}

ChainMacro::~ChainMacro() = default;

std::shared_ptr<ChainMacro> ChainMacro::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    std::string name = container.decode<std::string>("name");
    std::shared_ptr<FloatValue> value = container.decode<std::shared_ptr<FloatValue>>("value");
    auto macro = create(std::move(name));
    macro->id = id;
    macro->value = std::move(value);
    return macro;
}

void ChainMacro::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("value", value.get());
}

}  // namespace quillora
