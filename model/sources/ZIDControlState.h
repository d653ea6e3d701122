#pragma once

#include <array>
#include <cstdint>

namespace quillora {

// The mixer state the DJ-deck link received: crossfader, the deck in focus and the channel
// faders.
struct ZIDControlState {
    double crossfader = 0.5;
    int64_t activeDeck = 0;
    std::array<double, 4> upfaders{};
};

}  // namespace quillora
