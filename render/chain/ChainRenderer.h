#pragma once

#include <memory>

#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class Chain;
class Project;
class RenderSize;
class Track;
struct PreviewedEffect;

// Renders one chain for the frame: the pre-feedback list (feedback chains only), the track's
// feedback mix, the main list, the feedback capture, the post-feedback list, with the previewed
// effect at the place it asks for, and publishes tapped slot and chain outputs. Render thread,
// inside the render pass, after the chain's parameters were updated for the frame; reads the
// chain's and the track's render-side copies only.
class ChainRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    // The chain's output; none when nothing could be produced. A chain already on the path of
    // chains being rendered (one that contains itself), or one nested past the limit, passes its
    // input through.
    static Image render(Chain& chain, Track* track, Project& project, const Image& input,
                        const PreviewedEffect* previewed, const RenderSize& size);

    // The render of a previewed track (the track render lives beside the compositor). Without
    // one, a previewed track yields nothing.
    using TrackPreviewRender = Image (*)(Track& track, Project& project, const Image& input, const RenderSize& size);
    static void setTrackPreviewRender(TrackPreviewRender render);
};

}  // namespace quillora
