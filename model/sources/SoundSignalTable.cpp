#include "model/sources/SoundSignalTable.h"

#include "model/sources/SoundSignalChannel.h"

namespace quillora {

float SoundSignalTable::mappingValue(int64_t channel) const {
    SoundSignalChannel decoded = SoundSignalChannel::initFromRawChannel(channel);
    std::lock_guard lock(lock_);
    for (size_t slot = 0; slot < slotChannels_.size(); ++slot) {
        if (slotChannels_[slot] != decoded.layerIndex) continue;
        if (slot >= signals_.size()) return 0;
        return signals_[slot][static_cast<size_t>(decoded.signal)];
    }
    return 0;
}

float SoundSignalTable::signalValue(int64_t slot, SoundSignal signal) const {
    std::lock_guard lock(lock_);
    if (slot < 0 || static_cast<size_t>(slot) >= signals_.size()) return 0;
    return signals_[static_cast<size_t>(slot)][static_cast<size_t>(signal)];
}

void SoundSignalTable::setSlots(std::vector<int64_t> slotChannels, std::vector<Signals> signals) {
    std::lock_guard lock(lock_);
    slotChannels_ = std::move(slotChannels);
    signals_ = std::move(signals);
}

}  // namespace quillora
