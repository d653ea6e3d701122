#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The kind of a track; the raw text of each case is its name.
enum class TrackType : uint8_t {
    generator,
    effectBus,
    video,
    image,
    gif,
    threeD,
    laser,
    text,
    camera,
    syphon,
    ndi,
    pointCloud3d,
    feedbackLoop,
    lineOscillator,
    layer,
    geometry,
};

inline constexpr std::array<TrackType, 16> allTrackTypes{
    TrackType::generator, TrackType::effectBus,   TrackType::video,        TrackType::image,
    TrackType::gif,       TrackType::threeD,      TrackType::laser,        TrackType::text,
    TrackType::camera,    TrackType::syphon,      TrackType::ndi,          TrackType::pointCloud3d,
    TrackType::feedbackLoop, TrackType::lineOscillator, TrackType::layer, TrackType::geometry};

std::string_view rawValue(TrackType type);
// The case whose name equals the text exactly; none otherwise.
std::optional<TrackType> trackTypeFromRawValue(std::string_view rawValue);

}  // namespace quillora
