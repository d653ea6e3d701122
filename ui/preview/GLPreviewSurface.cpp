#include "ui/preview/GLPreviewSurface.h"

namespace quillora {

GLPreviewSurface::GLPreviewSurface() : view_(new GLBufferView()), mailbox_(view_->mailbox()) {
    view_->setOnlyDrawNewStuff(true);
}

GLPreviewSurface::~GLPreviewSurface() = default;

void GLPreviewSurface::attachSharedContext(const std::shared_ptr<gpu::GLContext>& context) {
    if (!context) return;
    if (attachedContext_.lock() == context) return;
    attachedContext_ = context;
    // Qt's widget contexts already share with the engine's family through the global share
    // context, and the default format swaps without vertical sync: nothing more to hand over.
    ++sharedContextAttachments_;
}

void GLPreviewSurface::layoutSurface() { view_->setBounds(); }

void GLPreviewSurface::setTransform(float scaleW, float scaleH, float translateX) {
    view_->setScaleH(scaleH);
    view_->setScaleW(scaleW);
    view_->setTranslateX(translateX);
}

std::shared_ptr<gpu::ImageBuffer> GLPreviewSurface::prepareTexture(const std::shared_ptr<gpu::ImageBuffer>& texture,
                                                                   const ISFRenderKit*) {
    return texture;  // GL draws any GL buffer
}

void GLPreviewSurface::presentTexture(const std::shared_ptr<gpu::ImageBuffer>& texture) { mailbox_->drawBuffer(texture); }

}  // namespace quillora
