#include "model/track/EffectType.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(EffectType type) { return type == EffectType::layer ? "layer" : "effect"; }

std::optional<EffectType> effectTypeFromRawValue(std::string_view raw) {
    if (raw == "layer") return EffectType::layer;
    if (raw == "effect") return EffectType::effect;
    return std::nullopt;
}

EffectType Coding<EffectType>::decode(const Decoder& decoder) {
    std::string raw = decoder.singleValueContainer().decode<std::string>();
    if (auto type = effectTypeFromRawValue(raw)) return *type;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize EffectType from invalid String value " + raw);
}

void Coding<EffectType>::encode(Encoder& encoder, EffectType type) {
    encoder.singleValueContainer().encode(rawValue(type));
}

}  // namespace quillora
