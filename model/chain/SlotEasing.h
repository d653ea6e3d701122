#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The curve of a timed change-over between two slots of a bank (snapshots, chains, world
// slots). Stored by its raw text.
enum class SlotEasing : uint8_t {
    linear,
    easeIn,
    easeOut,
    easeInOut,
    cubicInOut,
    expoInOut,
    logarithmic,
    exponential,
    bounce,
};

inline constexpr std::array<SlotEasing, 9> allSlotEasings{
    SlotEasing::linear,     SlotEasing::easeIn,      SlotEasing::easeOut,
    SlotEasing::easeInOut,  SlotEasing::cubicInOut,  SlotEasing::expoInOut,
    SlotEasing::logarithmic, SlotEasing::exponential, SlotEasing::bounce};

std::string_view rawValue(SlotEasing easing);
std::optional<SlotEasing> slotEasingFromRawValue(std::string_view rawValue);

// The curve at t clamped to 0..1 (not a number counts as 0), in single precision.
float apply(SlotEasing easing, float t);

}  // namespace quillora
