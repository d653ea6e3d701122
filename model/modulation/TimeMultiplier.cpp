#include "model/modulation/TimeMultiplier.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view barsLabel(TimeMultiplier multiplier) {
    switch (multiplier) {
        case TimeMultiplier::skip1: return "N/A";
        case TimeMultiplier::x1: return "64 Bars    ";
        case TimeMultiplier::x2: return "32 Bars    ";
        case TimeMultiplier::x4: return "16 Bars    ";
        case TimeMultiplier::x8: return "8 Bars     ";
        case TimeMultiplier::x16: return "4 Bars     ";
        case TimeMultiplier::x32: return "2 Bars     ";
        case TimeMultiplier::x64: return "1 Bar          ";
        case TimeMultiplier::x128: return "1/2            ";
        case TimeMultiplier::x3: return "1/3            ";
        case TimeMultiplier::x256: return "1/4            ";
        case TimeMultiplier::x512: return "1/8            ";
        case TimeMultiplier::x1024: return "1/16           ";
        case TimeMultiplier::x2048: return "1/32           ";
    }
    return "N/A";
}

char keyEquivalent(TimeMultiplier multiplier) {
    switch (multiplier) {
        case TimeMultiplier::skip1: return 'p';
        case TimeMultiplier::x1: return '1';
        case TimeMultiplier::x2: return '2';
        case TimeMultiplier::x4: return '3';
        case TimeMultiplier::x8: return '4';
        case TimeMultiplier::x16: return '5';
        case TimeMultiplier::x32: return '6';
        case TimeMultiplier::x64: return '7';
        case TimeMultiplier::x128: return '8';
        case TimeMultiplier::x3: return '9';
        case TimeMultiplier::x256: return '0';
        case TimeMultiplier::x512: return 'q';
        case TimeMultiplier::x1024: return 'w';
        case TimeMultiplier::x2048: return 'e';
    }
    return 'p';
}

std::optional<TimeMultiplier> timeMultiplierFromRawValue(int64_t rawValue) {
    for (TimeMultiplier multiplier : allTimeMultipliers)
        if (static_cast<int64_t>(multiplier) == rawValue) return multiplier;
    return std::nullopt;
}

TimeMultiplier Coding<TimeMultiplier>::decode(const Decoder& decoder) {
    auto raw = decoder.singleValueContainer().decode<int64_t>();
    if (auto multiplier = timeMultiplierFromRawValue(raw)) return *multiplier;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TimeMultiplier from invalid Int value " +
                                                    std::to_string(raw));
}

void Coding<TimeMultiplier>::encode(Encoder& encoder, TimeMultiplier multiplier) {
    encoder.singleValueContainer().encode(static_cast<int64_t>(multiplier));
}

}  // namespace quillora
