#include "model/modulation/LFOClockMode.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(LFOClockMode mode) {
    switch (mode) {
        case LFOClockMode::synced: return "synced";
        case LFOClockMode::free: return "free";
        case LFOClockMode::triggered: return "triggered";
    }
    return "synced";
}

LFOClockMode Coding<LFOClockMode>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    for (LFOClockMode mode : {LFOClockMode::synced, LFOClockMode::free, LFOClockMode::triggered})
        if (rawValue(mode) == text) return mode;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize LFOClockMode from invalid String value " + text);
}

void Coding<LFOClockMode>::encode(Encoder& encoder, LFOClockMode mode) {
    encoder.singleValueContainer().encode(rawValue(mode));
}

}  // namespace quillora
