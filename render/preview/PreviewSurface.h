#pragma once

#include <memory>
#include <string>

namespace quillora {
namespace gpu {
class GLContext;
class ImageBuffer;
}  // namespace gpu
class ISFRenderKit;

// An on-screen surface that shows GL image buffers. The preview controller swaps surfaces at run
// time, so everything it needs goes through this interface; the widget itself belongs to the UI.
class PreviewSurface {
public:
    virtual ~PreviewSurface() = default;

    // Main thread.
    virtual std::string kindName() const = 0;  // "GL" or "EDR", for log lines
    virtual void attachSharedContext(const std::shared_ptr<gpu::GLContext>& context) = 0;
    virtual void layoutSurface() = 0;
    // Maps a point (x, y) of the fitted image in normalised device coordinates to
    // ((x + translateX) * scaleW, y * scaleH).
    virtual void setTransform(float scaleW, float scaleH, float translateX) = 0;
    virtual bool isEDR() const { return false; }

    // Render thread: turns the chosen texture into one this surface can present; null means
    // the chosen texture is presented unchanged.
    virtual std::shared_ptr<gpu::ImageBuffer> prepareTexture(const std::shared_ptr<gpu::ImageBuffer>& texture,
                                                             const ISFRenderKit* renderKit) = 0;
    // Presentation queue.
    virtual void presentTexture(const std::shared_ptr<gpu::ImageBuffer>& texture) = 0;
};

}  // namespace quillora
