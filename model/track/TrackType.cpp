#include "model/track/TrackType.h"

namespace quillora {

std::string_view rawValue(TrackType type) {
    switch (type) {
        case TrackType::generator: return "generator";
        case TrackType::effectBus: return "effectBus";
        case TrackType::video: return "video";
        case TrackType::image: return "image";
        case TrackType::gif: return "gif";
        case TrackType::threeD: return "threeD";
        case TrackType::laser: return "laser";
        case TrackType::text: return "text";
        case TrackType::camera: return "camera";
        case TrackType::syphon: return "syphon";
        case TrackType::ndi: return "ndi";
        case TrackType::pointCloud3d: return "pointCloud3d";
        case TrackType::feedbackLoop: return "feedbackLoop";
        case TrackType::lineOscillator: return "lineOscillator";
        case TrackType::layer: return "layer";
        case TrackType::geometry: return "geometry";
    }
    return "layer";
}

std::optional<TrackType> trackTypeFromRawValue(std::string_view raw) {
    for (TrackType type : allTrackTypes)
        if (rawValue(type) == raw) return type;
    return std::nullopt;
}

}  // namespace quillora
