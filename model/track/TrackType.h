#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/track/TrackColor.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class Chain;
class VideoEffect;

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

// The kinds of source that earlier versions kept as track kinds fold onto the current ones:
// every single-source kind becomes `layer`, `pointCloud3d` becomes `threeD`.
TrackType currentTrackType(TrackType type);
// The default name of a new track of the type, also its analytics label.
std::string_view defaultName(TrackType type);
// The colour a track created with the type gets (by the type's position).
TrackColor creationColor(TrackType type);
// The track makes its own image (as opposed to processing the tracks beneath it).
bool hasOwnSource(TrackType type);
// The settings offer the switch between layer and effect bus (an untyped track counts as a layer).
bool supportsLayerBusSwitch(std::optional<TrackType> type);
// Whether an effect slot counts as the source of a track of the type.
bool isSourceSlot(std::optional<TrackType> type, const VideoEffect& slot);

// The kind a track holding the chain should have: laser, geometry, feedback and 3-D content
// decide first; an empty chain suggests none; else the first slot of the main list that does
// not suggest an effect bus, or an effect bus when all do.
std::optional<TrackType> suggestedTrackType(const Chain& chain);

template <>
struct Coding<TrackType> {
    static std::string typeName() { return "TrackType"; }
    static TrackType decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TrackType type);
};

}  // namespace quillora
