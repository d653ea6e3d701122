#include "model/sources/SoundSignalChannel.h"

namespace quillora {

SoundSignalChannel SoundSignalChannel::initFromRawChannel(int64_t channel) {
    if (channel < 0) return {};
    int64_t layer = 0;
    int64_t signal = 0;
    if (channel < 1000) {
        layer = channel / 8;
        signal = channel % 8;
    } else if (channel < 10000) {
        layer = (channel - 1000) / 16;
        signal = (channel - 1000) % 16;
    } else {
        layer = (channel - 10000) / 16;
        signal = channel % 16;
    }
    SoundSignal decoded = SoundSignal::trigger;
    if (signal >= 1 && signal <= 9) decoded = static_cast<SoundSignal>(signal);
    return {layer, decoded};
}

}  // namespace quillora
