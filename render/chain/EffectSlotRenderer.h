#pragma once

#include <memory>

#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class Chain;
class Project;
class RenderSize;
class Track;
class VideoEffect;

// Renders one effect slot over an image, on the render thread inside the render pass.
class EffectSlotRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    static Image render(VideoEffect& effect, const Image& input, const Image& chainInput, Track* track,
                        Project& project, const RenderSize& size, Chain* chain, bool reuse);
};

}  // namespace quillora
