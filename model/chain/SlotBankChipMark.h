#pragma once

#include <cstdint>

namespace quillora {

// The badge of one chip of a slot bank: the active slot differs from what it stores, or the
// slot was just stored.
enum class SlotBankChipMark : uint8_t { edited, saved };

}  // namespace quillora
