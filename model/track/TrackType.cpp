#include "model/track/TrackType.h"

#include "model/chain/Chain.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"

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

TrackType currentTrackType(TrackType type) {
    switch (type) {
        case TrackType::generator:
        case TrackType::video:
        case TrackType::image:
        case TrackType::gif:
        case TrackType::text:
        case TrackType::camera:
        case TrackType::syphon:
        case TrackType::ndi:
        case TrackType::layer: return TrackType::layer;
        case TrackType::pointCloud3d: return TrackType::threeD;
        default: return type;
    }
}

std::string_view defaultName(TrackType type) {
    switch (type) {
        case TrackType::effectBus: return "Effect Bus";
        case TrackType::threeD:
        case TrackType::pointCloud3d: return "3D";
        case TrackType::laser: return "Laser";
        case TrackType::feedbackLoop: return "Feedback";
        case TrackType::geometry: return "Geometry";
        default: return "Layer";
    }
}

TrackColor creationColor(TrackType type) {
    // By position in the list of all types; position 0 (generator) gives blue.
    static constexpr std::array<TrackColor, 16> table{
        TrackColor::blue,   TrackColor::red,     TrackColor::blue,   TrackColor::blue,
        TrackColor::blue,   TrackColor::emerald, TrackColor::yellow, TrackColor::blue,
        TrackColor::blue,   TrackColor::blue,    TrackColor::blue,   TrackColor::emerald,
        TrackColor::orange, TrackColor::blue,    TrackColor::blue,   TrackColor::yellow};
    size_t position = static_cast<size_t>(type);
    return position < table.size() ? table[position] : TrackColor::blue;
}

bool hasOwnSource(TrackType type) { return type != TrackType::effectBus && type != TrackType::feedbackLoop; }

bool supportsLayerBusSwitch(std::optional<TrackType> type) {
    if (!type) return true;
    switch (*type) {
        case TrackType::threeD:
        case TrackType::pointCloud3d:
        case TrackType::laser:
        case TrackType::lineOscillator:
        case TrackType::geometry:
        case TrackType::feedbackLoop: return false;
        default: return true;
    }
}

bool isSourceSlot(std::optional<TrackType> type, const VideoEffect& slot) {
    if (!type) return false;
    using Kind = ISFRenderWrapper::Kind;
    Kind kind = slot.renderer.get().kind();
    switch (currentTrackType(*type)) {
        case TrackType::layer:
            if (slot.renderType == EffectType::layer) return true;
            switch (kind) {
                case Kind::gif:
                case Kind::externalVideo:
                case Kind::image:
                case Kind::text:
                case Kind::scn3d:
                case Kind::sdf:
                case Kind::camera:
                case Kind::syphon:
                case Kind::ndi: return true;
                default: return false;
            }
        case TrackType::threeD: return kind == Kind::scn3d || kind == Kind::sdf;
        default: return false;
    }
}

std::optional<TrackType> suggestedTrackType(const Chain& chain) {
    if (chain.laserOscillator.get()) return TrackType::laser;
    if (chain.geometryGenerator.get()) return TrackType::geometry;
    if (chain.isFeedback.get()) return TrackType::feedbackLoop;
    if (!chain.scene3DObjects->empty()) return TrackType::threeD;
    const auto& effects = chain.videoEffects.get();
    if (effects.empty()) return std::nullopt;
    for (const auto& slot : effects) {
        if (!slot) continue;
        TrackType suggested = slot->suggestedTrackType();
        if (suggested != TrackType::effectBus) return suggested;
    }
    return TrackType::effectBus;
}

TrackType Coding<TrackType>::decode(const Decoder& decoder) {
    std::string text = decoder.singleValueContainer().decode<std::string>();
    if (auto type = trackTypeFromRawValue(text)) return *type;
    throw DecodingError::dataCorrupted(decoder, "Cannot initialize TrackType from invalid String value " + text);
}

void Coding<TrackType>::encode(Encoder& encoder, TrackType type) {
    encoder.singleValueContainer().encode(std::string(rawValue(type)));
}

}  // namespace quillora
