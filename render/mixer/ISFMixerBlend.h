#pragma once

#include <memory>
#include <optional>

#include "model/track/ISFMixer.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora {

namespace gpu {
class GLContext;
}
namespace isf {
class ISFGLScene;
}

class Project;
class RenderSize;
class Track;

// The GL state the blend pass keeps on a mixer; the render thread alone touches it.
class ISFMixerBlendState {
public:
    ISFMixerBlendState();
    ~ISFMixerBlendState();

    // The scene of compiledBlendMode.
    std::unique_ptr<isf::ISFGLScene> isfScene;
    std::optional<ISFMixer::BlendMode> compiledBlendMode;
    // The plain mix for alpha-preserving layering, built on first use.
    std::unique_ptr<isf::ISFGLScene> alphaMixScene;
    // The last top size the rescale message reported.
    std::optional<gpu::ImageBuffer::Size> debugLastTopSize;
};

// Lays a top image over a bottom one with the mixer's rendered mode and wet amount. Runs on
// the render thread with the render mutex held, reading the mixer's render-side copies only.
class ISFMixerBlend {
public:
    // The result is a new buffer of the render size, or the top image itself when the blend is
    // skipped (full wet amount, a mode that needs no bottom image, no alpha handling, equal
    // sizes), or null when no blend scene can be built. A missing bottom blends as transparent.
    // A render-owned mixer (a crossfade, a preview) passes its amount as wetAmount instead of
    // writing it into its value every frame.
    static std::shared_ptr<gpu::ImageBuffer> blend(ISFMixer& mixer, const Project* project,
                                                   const std::shared_ptr<gpu::ImageBuffer>& bottom,
                                                   const std::shared_ptr<gpu::ImageBuffer>& top, const Track* track,
                                                   const RenderSize& renderSize, bool plainTextureOutput,
                                                   bool alphaMix,
                                                   const std::shared_ptr<gpu::ImageBuffer>& maskSource = nullptr,
                                                   std::optional<float> wetAmount = std::nullopt);

    // A scene on the shared context loaded with the mode's file; null when no scene can be made.
    static std::unique_ptr<isf::ISFGLScene> makeBlendScene(ISFMixer::BlendMode mode,
                                                           const std::shared_ptr<gpu::GLContext>& context);
    // Builds the scene of the rendered mode; without a GL context nothing changes.
    static void compileBlendScene(ISFMixer& mixer);

    // Modes whose shader reads the bottom image at full wet amount, so the pass never skips them.
    static bool needsBottom(ISFMixer::BlendMode mode);
};

}  // namespace quillora
