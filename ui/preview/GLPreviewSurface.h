#pragma once

#include <memory>

#include "render/preview/PreviewSurface.h"
#include "ui/preview/GLBufferView.h"

class QWidget;

namespace quillora {

// The OpenGL preview surface: shows buffers in a GL view that draws only buffers it has not
// drawn yet and swaps without waiting for the display.
class GLPreviewSurface final : public PreviewSurface {
public:
    GLPreviewSurface();
    ~GLPreviewSurface() override;

    // The widget the host embeds (main thread). The host's widget tree owns it once embedded.
    QWidget* view() const { return view_; }
    GLBufferView* glView() const { return view_; }

    std::string kindName() const override { return "GL"; }
    void attachSharedContext(const std::shared_ptr<gpu::GLContext>& context) override;
    void layoutSurface() override;
    void setTransform(float scaleW, float scaleH, float translateX) override;
    std::shared_ptr<gpu::ImageBuffer> prepareTexture(const std::shared_ptr<gpu::ImageBuffer>& texture,
                                                     const ISFRenderKit* renderKit) override;
    void presentTexture(const std::shared_ptr<gpu::ImageBuffer>& texture) override;

    int sharedContextAttachments() const { return sharedContextAttachments_; }

private:
    GLBufferView* view_;
    std::shared_ptr<GLBufferView::Mailbox> mailbox_;  // the only part touched off the main thread
    std::weak_ptr<gpu::GLContext> attachedContext_;
    int sharedContextAttachments_ = 0;
};

}  // namespace quillora
