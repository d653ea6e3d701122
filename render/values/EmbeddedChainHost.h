#pragma once

#include <memory>

#include "platform/uuid/UUID.h"

namespace quillora {
namespace gpu {
class ImageBuffer;
}
class AppState;
class Chain;
class Project;
struct PreviewedEffect;

// What resolving an embedded (offscreen) chain needs of the compositor: the project's
// render-side list of embedded chains, the window state, and running one chain for the frame.
// The compositor implements it; resolution only decides when to call it. Render thread,
// inside the render pass.
class EmbeddedChainHost {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    virtual ~EmbeddedChainHost() = default;

    // The chain with this id in the project's render-side embedded chains, or none.
    virtual Chain* embeddedChain(Project& project, const UUID& chainId) = 0;
    // The project's window state, or none when no window state is attached.
    virtual AppState* appState(Project& project) = 0;
    // Evaluates the chain's parameters for the frame, with no track and nothing evaluated yet.
    virtual void updateParameters(Chain& chain, Project& project) = 0;
    // Renders the chain once on the input, with no track, the previewed effect and the current
    // render options; none when the chain produced nothing this frame.
    virtual Image render(Chain& chain, Project& project, const Image& input, const PreviewedEffect* previewed) = 0;
};

}  // namespace quillora
