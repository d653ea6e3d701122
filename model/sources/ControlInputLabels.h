#pragma once

#include <cstdint>
#include <string>

namespace quillora {

// Channel labels of the Art-Net and DJ-deck inputs, as mapping labels show them. The inputs
// themselves live in control/; the labels depend only on the channel numbers.
struct ControlInputLabels {
    // "U" + universe + " · CH " + channel within the universe from 1: 512 gives "U1 · CH 1".
    static std::string artNetChannelLabel(int64_t channel);
    // "Deck B · BPM" for 17; "Crossfader" (64), "Active Deck" (65), "ZID" for the other mixer
    // codes and for fields above 9.
    static std::string djDeckChannelLabel(int64_t channel);
};

}  // namespace quillora
