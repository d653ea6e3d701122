#pragma once

#include <memory>
#include <optional>

#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class RendererPayload;
class Track;
class VideoEffect;

// The effect being auditioned in a project window: the chain it is previewed in, where in that
// chain it goes (or which slot it stands in for) and what is previewed. Renderers read its
// render-side copy on the render thread.
struct PreviewedEffect {
    enum class ChainPosition { afterChain, inMainChain, inPreFeedback, inPostFeedback };

    // What is previewed: a media renderer (GIF, video, image), an effect slot, a track or a chain.
    struct Wrapper {
        enum class Kind { gif, video, image, effect, track, chain };
        Kind kind = Kind::effect;
        std::shared_ptr<RendererPayload> media;
        std::shared_ptr<VideoEffect> effect;
        std::shared_ptr<Track> track;
        std::shared_ptr<Chain> chain;
    };

    PreviewedEffect() = default;
    explicit PreviewedEffect(std::optional<UUID> target) : targetId(std::move(target)) {}

    // The chain (or track) the preview is rendered in; none for a preview over the composite.
    std::optional<UUID> targetId;
    // The slot of the main list the preview stands in for; none to insert it at chainPosition.
    std::optional<UUID> hotSwapEffectID;
    ChainPosition chainPosition = ChainPosition::afterChain;
    Wrapper wrapper;
};

}  // namespace quillora
