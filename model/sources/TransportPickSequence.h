#pragma once

#include <cstdint>

namespace quillora {

// Per-owner state of deterministic random picks: a counter numbered from the last change of
// the transport stamp, so that the same seed gives the same picks after every restart.
class TransportPickSequence {
public:
    TransportPickSequence();

    int64_t pickIndex = 0;
    uint64_t sequenceWatch;  // the stamp the counter belongs to
    uint64_t triggerWatch;   // the stamp the owner's restart check saw last

    // The next number of the sequence as a float in [0, 1): the top 24 bits of SplitMix64's mix
    // of seed + n × golden gamma, n counting from 1 after each transport restart.
    float nextUnitRandom(uint64_t seed);
    // An index in 0 ..< count (count at least 2) that is never `current` when that lies inside.
    int64_t pickOtherIndex(int64_t count, int64_t current, uint64_t seed);
};

}  // namespace quillora
