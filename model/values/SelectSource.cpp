#include "model/values/SelectSource.h"

#include <array>

#include "platform/coding/Codable.h"
#include "platform/coding/SingleValueDecodingContainer.h"
#include "platform/coding/SingleValueEncodingContainer.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, 9> rawValues{
    "isf", "blendModes", "vintageStyle", "transition", "mirrorZoom", "fonts", "mask", "originalSource", "unknown",
};

}  // namespace

std::string_view rawValue(SelectSource source) { return rawValues[static_cast<size_t>(source)]; }

std::optional<SelectSource> selectSourceFromRawValue(std::string_view raw) {
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == raw) return static_cast<SelectSource>(i);
    return std::nullopt;
}

SelectSource Coding<SelectSource>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto source = selectSourceFromRawValue(text)) return *source;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize SelectSource from invalid String value " + text);
}

void Coding<SelectSource>::encode(Encoder& encoder, SelectSource source) {
    encoder.singleValueContainer().encode(rawValue(source));
}

}  // namespace quillora
