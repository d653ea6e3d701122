#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// One parameter's user-set value as saved presets keep it, detached from the value object.
// Texture parameters have none.
struct PresetValue {
    struct Float {
        float value;
    };
    struct Bool {
        bool value;
    };
    struct Color {
        float r, g, b;
    };
    struct Select {
        int64_t value;
    };
    struct Point2D {
        float x, y;
    };
    struct Text {
        std::string value;
    };
    // In declaration order: float, bool, color, select, point2d, text.
    using Payload = std::variant<Float, Bool, Color, Select, Point2D, Text>;

    Payload payload = Float{0};

    // "float", "bool", "color", "select", "point2d", "text".
    std::string_view caseName() const;

    // One member named after the case; {"_0": …} for single values, {"r","g","b"} and
    // {"x","y"} for the others. Keys that name no case are ignored; there must be exactly one
    // that does.
    static PresetValue decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
