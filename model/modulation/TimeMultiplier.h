#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The rate of a modulator: its clock value times the factor. Stored as the integer raw value,
// which is the factor. `x3` carries 192 (three cycles per bar) and `skip1` 3.
enum class TimeMultiplier : uint16_t {
    skip1 = 3,
    x1 = 1,
    x2 = 2,
    x4 = 4,
    x8 = 8,
    x16 = 16,
    x32 = 32,
    x64 = 64,
    x128 = 128,
    x3 = 192,
    x256 = 256,
    x512 = 512,
    x1024 = 1024,
    x2048 = 2048,
};

inline constexpr TimeMultiplier allTimeMultipliers[] = {
    TimeMultiplier::skip1, TimeMultiplier::x1,   TimeMultiplier::x2,   TimeMultiplier::x4,    TimeMultiplier::x8,
    TimeMultiplier::x16,   TimeMultiplier::x32,  TimeMultiplier::x64,  TimeMultiplier::x128,  TimeMultiplier::x3,
    TimeMultiplier::x256,  TimeMultiplier::x512, TimeMultiplier::x1024, TimeMultiplier::x2048};

// What the multiplier picker offers: every case but skip1, slow to fast.
inline constexpr TimeMultiplier timeMultiplierSelectableCases[] = {
    TimeMultiplier::x1,   TimeMultiplier::x2,   TimeMultiplier::x4,   TimeMultiplier::x8,    TimeMultiplier::x16,
    TimeMultiplier::x32,  TimeMultiplier::x64,  TimeMultiplier::x128, TimeMultiplier::x3,    TimeMultiplier::x256,
    TimeMultiplier::x512, TimeMultiplier::x1024, TimeMultiplier::x2048};

inline constexpr float factor(TimeMultiplier multiplier) { return static_cast<float>(multiplier); }
// The cycle length in bars of four beats, padded with trailing blanks as shown (callers trim).
std::string_view barsLabel(TimeMultiplier multiplier);
char keyEquivalent(TimeMultiplier multiplier);
std::optional<TimeMultiplier> timeMultiplierFromRawValue(int64_t rawValue);

template <>
struct Coding<TimeMultiplier> {
    static std::string typeName() { return "TimeMultiplier"; }
    static TimeMultiplier decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TimeMultiplier multiplier);
};

}  // namespace quillora
