#pragma once

#include <memory>

namespace quillora {
namespace gpu {
class ImageBuffer;
}
class Chain;
class Project;
struct PreviewedEffect;

// What resolving an embedded (offscreen) chain needs of the compositor: running one chain for
// the frame. The compositor implements it; resolution finds the chain in the project and
// decides when to call it. Render thread, inside the render pass.
class EmbeddedChainHost {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    virtual ~EmbeddedChainHost() = default;

    // Evaluates the chain's parameters for the frame, with no track and nothing evaluated yet.
    virtual void updateParameters(Chain& chain, Project& project) = 0;
    // Renders the chain once on the input, with no track, the previewed effect and the current
    // render options; none when the chain produced nothing this frame.
    virtual Image render(Chain& chain, Project& project, const Image& input, const PreviewedEffect* previewed) = 0;
};

}  // namespace quillora
