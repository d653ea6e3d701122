#include "model/vision/VisionState.h"

#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

constexpr VisionState::Target allTargets[] = {VisionState::Target::mostStable, VisionState::Target::largest,
                                              VisionState::Target::leftmost, VisionState::Target::rightmost};

}  // namespace

const VisionState& VisionState::defaultState() {
    static const VisionState state = [] {
        VisionState fresh;
        fresh.invertX = false;
        return fresh;
    }();
    return state;
}

TextureSource VisionState::resolvedTextureSource() const {
    if (textureSource) return *textureSource;
    if (trackSourceID)
        if (std::optional<UUID> id = UUID::fromString(*trackSourceID)) return TextureSource::track(*id);
    return TextureSource::inputTexture();
}

bool VisionState::appliedInvertX() const { return invertX ? *invertX : flipXFor(isTrackMode, flipX); }

VisionState::Target VisionState::appliedTarget() const {
    if (target)
        for (Target candidate : allTargets)
            if (*target == targetName(candidate)) return candidate;
    return Target::mostStable;
}

const char* VisionState::targetName(Target target) {
    switch (target) {
        case Target::mostStable: return "mostStable";
        case Target::largest: return "largest";
        case Target::leftmost: return "leftmost";
        case Target::rightmost: return "rightmost";
    }
    return "mostStable";
}

VisionState VisionState::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    VisionState state;
    state.enableFace = container.decode<bool>("enableFace");
    state.enableFaceLandmarks = container.decode<bool>("enableFaceLandmarks");
    state.enableHand = container.decode<bool>("enableHand");
    state.enableBody = container.decode<bool>("enableBody");
    state.smoothing = container.decode<float>("smoothing");
    state.flipX = container.decode<bool>("flipX");
    state.mirrorOutput = container.decode<bool>("mirrorOutput");
    state.quality = container.decode<std::string>("quality");
    state.isTrackMode = container.decode<bool>("isTrackMode");
    state.trackSourceID = container.decodeIfPresent<std::string>("trackSourceID");
    state.textureSource = container.decodeIfPresent<TextureSource>("textureSource");
    state.selectedCameraID = container.decodeIfPresent<std::string>("selectedCameraID");
    state.invertX = container.decodeIfPresent<bool>("invertX");
    state.target = container.decodeIfPresent<std::string>("target");
    return state;
}

void VisionState::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("enableFace", enableFace);
    container.encode("enableFaceLandmarks", enableFaceLandmarks);
    container.encode("enableHand", enableHand);
    container.encode("enableBody", enableBody);
    container.encode("smoothing", smoothing);
    container.encode("flipX", flipX);
    container.encode("mirrorOutput", mirrorOutput);
    container.encode("quality", quality);
    container.encode("isTrackMode", isTrackMode);
    container.encodeIfPresent("trackSourceID", trackSourceID);
    container.encodeIfPresent("textureSource", textureSource);
    container.encodeIfPresent("selectedCameraID", selectedCameraID);
    container.encodeIfPresent("invertX", invertX);
    container.encodeIfPresent("target", target);
}

}  // namespace quillora
