#pragma once

#include <memory>

#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class Chain;
class ISFRenderWrapper;
class Project;
class RenderSize;
class Track;
class VideoEffect;
class VisitedChains;

// Renders one effect slot for the frame: its renderer by kind into the slot's isfBuffer, then
// the slot's mixer lays that over the incoming image. Render thread, inside the render pass,
// reading the slot's render-side copies only.
class EffectSlotRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    // The slot's output; the input unchanged when the slot is off, dry, empty or rendered
    // nothing; none when the input is none. `chainInput` is the input of the chain the slot is
    // in; `reuse` lets a shader render into the buffer it kept from the previous frame.
    static Image render(VideoEffect& slot, const Image& input, const Image& chainInput, Track* track, Project& project,
                        const RenderSize& size, Chain* chain, bool reuse);

    // Before render: the mixer's amount and the renderer's per-frame values; an embedded chain
    // already on the visited path is not updated again.
    static void updateRenderValues(VideoEffect& slot, Track* track, Project& project, Chain* chain,
                                   VisitedChains& visited);

    // Kinds that make their own picture: their blend gets no mask input.
    static bool isImageSource(const ISFRenderWrapper& renderer);
};

}  // namespace quillora
