#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The kind of option list of a select value. Values hold isf; the others only occur in older
// stored forms, where they are read and dropped.
enum class SelectSource : uint8_t {
    isf,
    blendModes,
    vintageStyle,
    transition,
    mirrorZoom,
    fonts,
    mask,
    originalSource,
    unknown,
};

std::string_view rawValue(SelectSource source);
std::optional<SelectSource> selectSourceFromRawValue(std::string_view rawValue);

// Stored as its string; a string that names no kind fails.
template <>
struct Coding<SelectSource> {
    static std::string typeName() { return "SelectSource"; }
    static SelectSource decode(const Decoder& decoder);
    static void encode(Encoder& encoder, SelectSource source);
};

}  // namespace quillora
