#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The role of an effect slot: a source that makes an image of its own, or a stage that
// processes the image arriving at it. Stored as its raw text.
enum class EffectType : uint8_t { layer, effect };

std::string_view rawValue(EffectType type);
std::optional<EffectType> effectTypeFromRawValue(std::string_view rawValue);

template <>
struct Coding<EffectType> {
    static std::string typeName() { return "EffectType"; }
    static EffectType decode(const Decoder& decoder);
    static void encode(Encoder& encoder, EffectType type);
};

}  // namespace quillora
