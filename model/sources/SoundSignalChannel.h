#pragma once

#include <cstdint>

#include "model/sources/SoundSignal.h"

namespace quillora {

// The channel number of a sound mapping, unpacked into the sound layer it reads and the signal.
// Three packings were used over time; all are read.
struct SoundSignalChannel {
    int64_t layerIndex = 0;
    SoundSignal signal = SoundSignal::trigger;

    // Below 1000: layer n / 8, signal n % 8. 1000 to 9999: layer (n − 1000) / 16, signal
    // (n − 1000) % 16. From 10000: layer (n − 10000) / 16, signal n % 16. A signal number of 0
    // or above 9 reads as trigger; a negative n as layer 0, trigger.
    static SoundSignalChannel initFromRawChannel(int64_t channel);

    friend bool operator==(const SoundSignalChannel&, const SoundSignalChannel&) = default;
};

}  // namespace quillora
