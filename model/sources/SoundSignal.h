#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The signals a sound layer publishes for mappings.
enum class SoundSignal : uint8_t {
    trigger = 0,
    envelope = 1,
    value = 2,
    rate = 3,
    trigger2 = 4,
    pitch = 5,
    x = 6,
    y = 7,
    z = 8,
    snare = 9,
};

// None outside 0..9.
std::optional<SoundSignal> soundSignalFromRawValue(int64_t rawValue);
// "TRG", "ENV", "VAL", "RATE", "TRG2", "PTCH", "X", "Y", "Z", "SNR".
std::string_view shortLabel(SoundSignal signal);

}  // namespace quillora
