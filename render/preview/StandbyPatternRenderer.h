#pragma once

#include <memory>
#include <mutex>

#include "render/loop/RenderSubscriber.h"
#include "render/preview/PreviewTextureSource.h"

namespace quillora {
namespace gpu {
class Program;
}

// What the main window shows while no project renders: a slowly moving pattern rendered on the
// render thread into a pooled buffer each frame and published in the texture registry. It also
// shows, at a glance, that the render loop and the preview path are alive.
class StandbyPatternRenderer : public RenderSubscriber, public PreviewTextureSource {
public:
    StandbyPatternRenderer(int width, int height);
    ~StandbyPatternRenderer() override;

    void renderFrame() override;
    std::shared_ptr<gpu::ImageBuffer> latestTexture() override;

private:
    int width_;
    int height_;
    uint64_t frameIndex_ = 0;
    std::unique_ptr<gpu::Program> program_;
    bool programFailed_ = false;
    std::mutex latestLock_;
    std::shared_ptr<gpu::ImageBuffer> latest_;
};

}  // namespace quillora
