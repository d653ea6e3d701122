#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The kind of a parameter, stored as its integer raw value. `master` is declared but no
// builder makes it.
enum class ParameterType : uint8_t {
    float_ = 0,
    color = 1,
    bool_ = 2,
    master = 3,
    text = 4,
    select = 5,
    texture = 6,
    point2d = 7,
};

// "float", "color", "bool", "master", "text", "select", "texture", "point2d".
std::string_view textForm(ParameterType type);
// None outside 0..7.
std::optional<ParameterType> parameterTypeFromRawValue(int64_t rawValue);

// The integer raw value; a number that names no case is data corrupted.
template <>
struct Coding<ParameterType> {
    static std::string typeName() { return "ParameterType"; }
    static ParameterType decode(const Decoder& decoder);
    static void encode(Encoder& encoder, ParameterType type);
};

}  // namespace quillora
