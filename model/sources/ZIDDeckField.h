#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The values of one deck that the DJ-deck link publishes, by their channel offset within a
// deck (a mapping's channel is deck × 16 + field).
enum class ZIDDeckField : uint8_t {
    position = 0,
    bpm = 1,
    eqLow = 2,
    eqMid = 3,
    eqHigh = 4,
    pitch = 5,
    upfader = 6,
    beatPhase = 7,
    barPhase = 8,
    playing = 9,
};

// None outside 0..9.
std::optional<ZIDDeckField> zidDeckFieldFromRawValue(int64_t rawValue);
// "POS", "BPM", "LOW", "MID", "HIGH", "PITCH", "FADER", "BEAT", "BAR", "PLAY".
std::string_view shortLabel(ZIDDeckField field);
// "A" to "D" for decks 0 to 3, "?" beyond.
std::string_view zidDeckLetter(int64_t deck);

}  // namespace quillora
