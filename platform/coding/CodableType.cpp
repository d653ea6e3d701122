#include "platform/coding/CodableType.h"

#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"

namespace quillora {

void CodableType::throwNotEncodable(Encoder& encoder, const std::any& value, const CodableType& type) {
    std::string description = value.has_value() && !type.holds(value)
                                  ? "Expected a value of type " + type.name() + " but found " +
                                        detail::demangledTypeName(value.type()) + "."
                                  : "Values of type " + type.name() + " cannot be encoded.";
    if (!value.has_value()) description = "Expected a value of type " + type.name() + " but found none.";
    throw EncodingError::invalidValue(type.name(), {encoder.codingPath(), std::move(description)});
}

std::any decodeAnyValue(const KeyedDecodingContainer& container, std::string_view key, const CodableType& type) {
    return type.decode(container.decoderForKey(key));
}

void encodeAnyValue(KeyedEncodingContainer& container, std::string_view key, const std::any& value,
                    const CodableType& type) {
    container.encodeThenStore(key, [&](Encoder& encoder) { type.encode(encoder, value); });
}

}  // namespace quillora
