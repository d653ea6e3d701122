#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/ImageBuffer.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class Project;
class RenderSize;
class Track;
struct PreviewedEffect;

// What the compositor knows of the frame and of this track's place in it.
struct TrackRenderFrame {
    // The composition the compositor holds for the track; compared by identity only.
    std::shared_ptr<gpu::ImageBuffer> accumulated;
    // The image the track is blended onto; without one the input stands in for it.
    std::shared_ptr<gpu::ImageBuffer> base;
    // Ends the render after publishing the track's texture: no corner pin, no blend.
    bool skipOutputStage = false;
    // Some track of the project is soloed (from the compositor's render-side track list).
    bool anyTrackSoloed = false;
    // Render settings as the render side holds them.
    bool enableChainCrossfade = true;
    bool keepLiveSourcesAlive = false;
    // The cued track of the window state.
    std::optional<UUID> cuedTrackID;
};

// One track's contribution to the frame: its locked pre effects, its live chain (crossfading
// from the chain it left), its locked post effects, the published track texture, the corner pin
// and the blend over the image below. Runs on the render thread inside the render pass, after
// the track's per-frame update, and reads the track's render-side copies only; switches the
// triggers ask for are carried out on the main queue and show on a later frame.
class TrackRenderer {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    using Frame = TrackRenderFrame;

    // The composition after the track, the track's own image (master track, no base), the base
    // unchanged (hidden or background track), or none.
    static Image render(Track& track, Project& project, const Image& input, const PreviewedEffect* previewedEffect,
                        const RenderSize& size);
    static Image render(Track& track, Project& project, const Image& input, const PreviewedEffect* previewedEffect,
                        const RenderSize& size, const Frame& frame);

    // A minimal compositor frame for callers without the full compositor: advances the project's
    // frame counter, empties the per-frame cache of embedded chain renders, brings every track
    // up to date at `now`, then renders the tracks in order, each over the composition so far.
    static Image renderTracks(Project& project, const std::vector<std::shared_ptr<Track>>& tracks,
                              const Image& background, const PreviewedEffect* previewedEffect, const RenderSize& size,
                              double now, Frame frame = {});

    // The track's own render size: the given one, or its override (following the given aspect
    // ratio at its own size step unless the override keeps its own ratio).
    static RenderSize resolveRenderSize(const Track& track, const RenderSize& size);
    // Shown, muted, soloed and dry/wet as the frame sees them.
    static bool isVisible(const Track& track, const Frame& frame);
    // A running crossfade whose previous chain is still there, enabled and not the live one.
    static bool hasPreviousChainToRender(const Track& track, const Frame& frame);

    // One frame of a running chain crossfade: advances it by the render clock and lays the
    // live chain's image over the previous one's at the eased progress; on the frame it ends
    // the previous chain stops and the live image comes through alone. With one image missing
    // the other one stands.
    static Image crossfadeChains(Track& track, Project& project, const Image& previousImage,
                                 const Image& activeImage, const RenderSize& size);
};

}  // namespace quillora
