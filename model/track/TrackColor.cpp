#include "model/track/TrackColor.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::string_view rawValue(TrackColor color) {
    switch (color) {
        case TrackColor::red: return "red";
        case TrackColor::orange: return "orange";
        case TrackColor::yellow: return "yellow";
        case TrackColor::green: return "green";
        case TrackColor::emerald: return "emerald";
        case TrackColor::blue: return "blue";
        case TrackColor::indigo: return "indigo";
        case TrackColor::violet: return "violet";
        case TrackColor::brown: return "brown";
        case TrackColor::gray: return "gray";
        case TrackColor::pink: return "pink";
        case TrackColor::cyan: return "cyan";
    }
    return "red";
}

std::optional<TrackColor> trackColorFromRawValue(std::string_view raw) {
    for (TrackColor color : allTrackColors)
        if (rawValue(color) == raw) return color;
    return std::nullopt;
}

RGBA displayColor(TrackColor color, int64_t nuance) {
    // The standard system colours of the desktop palette the interface uses (sRGB).
    RGBA base;
    switch (color) {
        case TrackColor::red: base = {0.792156862745098f, 0.21176470588235294f, 0.0196078431372549f, 1}; break;
        case TrackColor::orange: base = {1.0f, 0.584f, 0.0f, 1}; break;
        case TrackColor::yellow: base = {1.0f, 0.8f, 0.0f, 1}; break;
        case TrackColor::green: base = {0.204f, 0.78f, 0.349f, 1}; break;
        case TrackColor::emerald: base = {0.08f, 0.73f, 0.42f, 1}; break;
        case TrackColor::blue: base = {0.0f, 0.478f, 1.0f, 1}; break;
        case TrackColor::indigo: base = {0.345f, 0.337f, 0.839f, 1}; break;
        case TrackColor::violet: base = {0.686f, 0.322f, 0.871f, 1}; break;
        case TrackColor::brown: base = {0.635f, 0.518f, 0.369f, 1}; break;
        case TrackColor::gray: base = {0.557f, 0.557f, 0.576f, 1}; break;
        case TrackColor::pink: base = {1.0f, 0.176f, 0.333f, 1}; break;
        case TrackColor::cyan: base = {0.196f, 0.678f, 0.902f, 1}; break;
    }
    auto blend = [&base](float target) {
        return RGBA{base.r + (target - base.r) * 0.25f, base.g + (target - base.g) * 0.25f,
                    base.b + (target - base.b) * 0.25f, base.a};
    };
    switch (nuance % 3) {
        case 1: return blend(1.0f);
        case 2: return blend(0.0f);
        default: return base;
    }
}

TrackColor Coding<TrackColor>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto color = trackColorFromRawValue(text)) return *color;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TrackColor from invalid String value " + text);
}

void Coding<TrackColor>::encode(Encoder& encoder, TrackColor color) {
    encoder.singleValueContainer().encode(std::string(rawValue(color)));
}

}  // namespace quillora
