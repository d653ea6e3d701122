#pragma once

#include <memory>

#include "platform/gpu/GLPixelFormat.h"

namespace quillora::gpu {

class GLContext;
class ImageBuffer;

// Draws one buffer into another on whatever family context is current (making the thread's own
// one current when none is). The source's srcRect and flipped flag are honoured; the destination
// receives an upright full-frame image. The copier waits on the source's fence and marks the
// destination produced. Safe to use from several threads at once.
class BufferCopier {
public:
    BufferCopier(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat);
    ~BufferCopier();
    BufferCopier(const BufferCopier&) = delete;
    BufferCopier& operator=(const BufferCopier&) = delete;

    // Same size only; false otherwise or when GL is unavailable.
    bool copy(const ImageBuffer& source, ImageBuffer& destination);
    // Scales the source to fill the destination.
    bool sizeVariantCopy(const ImageBuffer& source, ImageBuffer& destination);
    // Opaque black.
    bool copyBlackFrame(ImageBuffer& destination);

    const std::shared_ptr<GLContext>& sharedContext() const { return sharedContext_; }
    const GLPixelFormat& pixelFormat() const { return pixelFormat_; }

private:
    struct Pipeline;
    bool draw(const ImageBuffer& source, ImageBuffer& destination);

    std::shared_ptr<GLContext> sharedContext_;
    GLPixelFormat pixelFormat_;
    std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace quillora::gpu
