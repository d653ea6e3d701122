#pragma once

#include <variant>

#include "model/modulation/RadialMenuAction.h"
#include "model/modulation/RadialSlotMapping.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// What one Quick Map wheel slot holds: a mapping action, a ready-made mapping, or nothing.
struct RadialMenuSlotContent {
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    std::variant<RadialMenuAction, RadialSlotMapping, Empty> value = Empty{};

    static RadialMenuSlotContent action(RadialMenuAction action) { return {action}; }
    static RadialMenuSlotContent mapping(RadialSlotMapping mapping) { return {std::move(mapping)}; }
    static RadialMenuSlotContent empty() { return {Empty{}}; }

    bool isEmpty() const { return std::holds_alternative<Empty>(value); }

    friend bool operator==(const RadialMenuSlotContent&, const RadialMenuSlotContent&) = default;

    // "type" "action", "mapping" or "empty"; slots of earlier versions ("source") are read as
    // mappings with default settings, or as empty when their kind cannot be read.
    static RadialMenuSlotContent decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
