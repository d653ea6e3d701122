#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/values/RGBA.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The colour a track is shown with in lists; the raw text of each case is its name.
enum class TrackColor : uint8_t { red, orange, yellow, green, emerald, blue, indigo, violet, brown, gray, pink, cyan };

inline constexpr std::array<TrackColor, 12> allTrackColors{
    TrackColor::red,    TrackColor::orange, TrackColor::yellow, TrackColor::green,
    TrackColor::emerald, TrackColor::blue,  TrackColor::indigo, TrackColor::violet,
    TrackColor::brown,  TrackColor::gray,   TrackColor::pink,   TrackColor::cyan};

std::string_view rawValue(TrackColor color);
std::optional<TrackColor> trackColorFromRawValue(std::string_view rawValue);

// The drawn colour, shaded by the nuance: modulo 3, 1 is 25 % toward white, 2 is 25 % toward
// black, anything else (0 or a negative remainder) the plain colour.
RGBA displayColor(TrackColor color, int64_t nuance = 0);

template <>
struct Coding<TrackColor> {
    static std::string typeName() { return "TrackColor"; }
    static TrackColor decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TrackColor color);
};

}  // namespace quillora
