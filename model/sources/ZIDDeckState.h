#pragma once

#include <cstdint>

namespace quillora {

// The latest state of one deck as the DJ-deck link received it.
struct ZIDDeckState {
    double normalizedPosition = 0;  // 0..1 through the track
    double bpm = 0;
    double eqLow = 0;
    double eqMid = 0;
    double eqHigh = 0;
    double pitch = 0.5;       // 0.5: no pitch change
    double beatPosition = 0;  // beats since the start; the fraction is the beat phase
    int64_t beat = 0;         // 1 to 4 within the bar, 0 when unknown
    bool isPlaying = false;
};

}  // namespace quillora
