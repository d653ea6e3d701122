#pragma once

#include <string_view>
#include <variant>

#include "model/parameters/BoolSnapshot.h"
#include "model/parameters/ColorSnapshot.h"
#include "model/parameters/FloatSnapshot.h"
#include "model/parameters/Point2DSnapshot.h"
#include "model/parameters/SelectSnapshot.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class ParameterValue;

// A parameter value's captured state by kind; text and texture values have none.
struct SnapshotValue {
    struct None {};
    // In case order: float, bool, color, select, point2d, none.
    using Payload = std::variant<FloatSnapshot, BoolSnapshot, ColorSnapshot, SelectSnapshot, Point2DSnapshot, None>;

    Payload payload = None{};

    // "float", "bool", "color", "select", "point2d", "none".
    std::string_view caseName() const;

    static SnapshotValue capture(const ParameterValue& value);
    // Only onto a value of the same kind; any other pairing changes nothing.
    void apply(const ParameterValue& value) const;

    // One member named after the case holding {"_0": payload}; "none" holds an empty object.
    // Keys that name no case are ignored; exactly one must remain.
    static SnapshotValue decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
