#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/sources/SoundSignal.h"

namespace quillora {

// The sound design's per-slot signals as mapped parameters read them on the render thread:
// the channel number of each slot and, parallel to it, the slot's current signal values. The
// sound engine (sound/) writes them once per block.
class SoundSignalTable {
public:
    using Signals = std::array<float, 10>;  // indexed by SoundSignal

    // The value a sound mapping on this channel reads: the signal of the first slot whose
    // channel is the decoded layer; 0 when no slot has it.
    float mappingValue(int64_t channel) const;
    // The signal of the slot; 0 for a slot out of range.
    float signalValue(int64_t slot, SoundSignal signal) const;

    void setSlots(std::vector<int64_t> slotChannels, std::vector<Signals> signals);

private:
    mutable std::mutex lock_;
    std::vector<int64_t> slotChannels_;
    std::vector<Signals> signals_;
};

}  // namespace quillora
