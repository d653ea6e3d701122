#include "model/sources/TransportPickSequence.h"

#include <algorithm>

#include "model/modulation/SplitMix64.h"
#include "model/sources/TransportStamp.h"

namespace quillora {

TransportPickSequence::TransportPickSequence()
    : sequenceWatch(transportRestartStamp()), triggerWatch(sequenceWatch) {}

float TransportPickSequence::nextUnitRandom(uint64_t seed) {
    uint64_t stamp = transportRestartStamp();
    int64_t n = 1;
    if (stamp == sequenceWatch)
        n = pickIndex + 1;
    else
        sequenceWatch = stamp;
    pickIndex = n;
    return SplitMix64::unitFloat(seed, static_cast<uint64_t>(n));
}

int64_t TransportPickSequence::pickOtherIndex(int64_t count, int64_t current, uint64_t seed) {
    float u = nextUnitRandom(seed);
    auto scaled = static_cast<int64_t>(static_cast<float>(count - 1) * u);
    int64_t k = std::min(count - 2, scaled);
    return k >= current ? k + 1 : k;
}

}  // namespace quillora
