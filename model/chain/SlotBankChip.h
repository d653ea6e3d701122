#pragma once

#include <cstdint>
#include <memory>

namespace quillora {

// One slot as a chip of the slot-bank strip, with the 1-based number shown on it.
template <class Slot>
struct SlotBankChip {
    std::shared_ptr<Slot> slot;
    int64_t ordinal = 0;
};

}  // namespace quillora
