#include "model/parameters/ParameterType.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view textForm(ParameterType type) {
    static constexpr std::string_view texts[] = {"float", "color",  "bool",    "master",
                                                 "text",  "select", "texture", "point2d"};
    return texts[static_cast<size_t>(type)];
}

std::optional<ParameterType> parameterTypeFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 7) return std::nullopt;
    return static_cast<ParameterType>(rawValue);
}

ParameterType Coding<ParameterType>::decode(const Decoder& decoder) {
    auto raw = decoder.singleValueContainer().decode<int64_t>();
    auto type = parameterTypeFromRawValue(raw);
    if (!type)
        throw DecodingError::dataCorrupted(
            decoder, "Cannot initialize ParameterType from invalid Int value " + std::to_string(raw));
    return *type;
}

void Coding<ParameterType>::encode(Encoder& encoder, ParameterType type) {
    encoder.singleValueContainer().encode(static_cast<int64_t>(type));
}

}  // namespace quillora
