#pragma once

#include <cstddef>
#include <memory>

#include "platform/gpu/GLPixelFormat.h"
#include "platform/gpu/PixelFormat.h"

namespace quillora::gpu {

class GLContext;
class ImageBuffer;

// Hands out ImageBuffers and recycles their textures: a dropped buffer's texture goes to a free
// list keyed by size and format and is given to the next request that matches. Textures unused
// for a number of housekeeping() calls are deleted. Thread-safe. Allocation failure gives null.
// Allocation and housekeeping use the current family context (ContextFamily::ensureCurrent).
class BufferPool {
public:
    // Makes a new process-wide pool (replacing any earlier one) and returns it.
    static std::shared_ptr<BufferPool> createGlobal(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat);
    // The process-wide pool, or null before createGlobal.
    static std::shared_ptr<BufferPool> global();

    BufferPool(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat);
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // 8-bit RGBA.
    std::shared_ptr<ImageBuffer> allocBuffer(int width, int height);
    std::shared_ptr<ImageBuffer> allocHalfFloatBuffer(int width, int height);
    // 8-bit with alpha, uploaded and read back in B, G, R, A order.
    std::shared_ptr<ImageBuffer> allocBGR2DTexSized(int width, int height);
    // The same kind (there is no rectangle-texture variant here).
    std::shared_ptr<ImageBuffer> allocBGRTexSized(int width, int height) { return allocBGR2DTexSized(width, height); }
    std::shared_ptr<ImageBuffer> alloc(int width, int height, PixelFormat format);

    // Call once per frame with a context current: free textures unused for more than
    // idleFrameLimit() calls are deleted.
    void housekeeping();
    // Deletes every free texture now.
    void purge();
    int idleFrameLimit() const;
    void setIdleFrameLimit(int frames);

    std::size_t freeTextureCount() const;

    const std::shared_ptr<GLContext>& sharedContext() const { return sharedContext_; }
    const GLPixelFormat& pixelFormat() const { return pixelFormat_; }

private:
    struct Shelf;

    std::shared_ptr<GLContext> sharedContext_;
    GLPixelFormat pixelFormat_;
    std::shared_ptr<Shelf> shelf_;  // buffers hold it weakly to give their textures back
};

}  // namespace quillora::gpu
