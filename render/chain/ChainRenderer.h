#pragma once

#include <memory>

#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class Chain;
class Project;
class RenderSize;
class Track;
struct PreviewedEffect;

// Renders a chain's slots over an image, on the render thread inside the render pass.
class ChainRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    static Image render(Chain& chain, Track* track, Project& project, const Image& input,
                        const PreviewedEffect* previewedEffect, const RenderSize& size);
};

}  // namespace quillora
