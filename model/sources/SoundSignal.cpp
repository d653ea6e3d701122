#include "model/sources/SoundSignal.h"

namespace quillora {

std::optional<SoundSignal> soundSignalFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 9) return std::nullopt;
    return static_cast<SoundSignal>(rawValue);
}

std::string_view shortLabel(SoundSignal signal) {
    static constexpr std::string_view labels[] = {"TRG", "ENV", "VAL", "RATE", "TRG2", "PTCH", "X", "Y", "Z", "SNR"};
    return labels[static_cast<size_t>(signal)];
}

}  // namespace quillora
