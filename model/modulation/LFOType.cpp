#include "model/modulation/LFOType.h"

#include <cmath>

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view waveformName(LFOType type) {
    switch (type) {
        case LFOType::sine: return "Sine";
        case LFOType::ramp: return "Ramp";
        case LFOType::triangle: return "Triangle";
        case LFOType::square: return "Square";
        case LFOType::sampleHold: return "S&H";
        case LFOType::smoothsquare: return "Smooth Square";
        case LFOType::staircase: return "Staircase";
        case LFOType::bounce: return "Bounce";
        case LFOType::pulse: return "Pulse";
    }
    return "Sine";
}

float lfoWaveform(LFOType type, float x) {
    constexpr float twoPi = 6.283185f;
    constexpr float pi = 3.1415925f;
    switch (type) {
        case LFOType::sine: return 0.5f + 0.5f * std::sin(twoPi * x);
        case LFOType::ramp: return x;
        case LFOType::triangle: return x < 0.5f ? 2 * x : 1 - (x - 0.5f) * 2;
        case LFOType::square: return x < 0.5f ? 0.0f : 1.0f;
        case LFOType::sampleHold: return 0;
        case LFOType::smoothsquare: return 0.5f + 0.5f * std::atan(std::sin(twoPi * x) / 0.07f) / 1.5009103f;
        case LFOType::staircase: return std::floor(5 * x) * 0.25f;
        case LFOType::bounce: return std::fabs((1 - x) * std::sin(pi * x * 3.5f));
        case LFOType::pulse: return x > 0.5f ? 0.0f : std::exp(x * -20 * 2);
    }
    return 0;
}

LFOType Coding<LFOType>::decode(const Decoder& decoder) {
    auto raw = decoder.singleValueContainer().decode<int64_t>();
    if (raw < 0 || raw > 8)
        throw DecodingError::dataCorrupted(decoder, "Cannot initialize LFOType from invalid Int value " +
                                                        std::to_string(raw));
    return static_cast<LFOType>(raw);
}

void Coding<LFOType>::encode(Encoder& encoder, LFOType type) {
    encoder.singleValueContainer().encode(static_cast<int64_t>(type));
}

}  // namespace quillora
