#pragma once

#include <cstdint>

namespace quillora {

// What a switch of a slot bank asks for: a slot by its 0-based position, or a step.
struct SlotSwitchRequest {
    enum class Kind : uint8_t { slot, next, previous, random };

    Kind kind = Kind::next;
    // The position, for `slot` only.
    int64_t index = 0;

    static SlotSwitchRequest slot(int64_t index) { return {Kind::slot, index}; }
    static SlotSwitchRequest next() { return {Kind::next, 0}; }
    static SlotSwitchRequest previous() { return {Kind::previous, 0}; }
    static SlotSwitchRequest random() { return {Kind::random, 0}; }

    friend bool operator==(const SlotSwitchRequest&, const SlotSwitchRequest&) = default;
};

}  // namespace quillora
