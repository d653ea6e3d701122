#pragma once

#include <memory>

#include "platform/gpu/GLPixelFormat.h"

namespace quillora {

namespace gpu {
class BufferCopier;
class BufferPool;
class GLContext;
}  // namespace gpu

struct GLSceneOperations;

// A project's way to the process-wide GL objects: the root shared context, the global buffer pool
// and the shared copier. Every kit refers to the same three objects; a kit makes no GL objects.
class ISFRenderKit {
public:
    ISFRenderKit();

    // The format every context, scene and buffer facility is made with. Not cached.
    static gpu::GLPixelFormat defaultGLPixelFormat();
    static gpu::GLPixelFormat defaultGLPixelFormat(const GLSceneOperations& scene);

    // Made once, on first use, from any thread; kept for the life of the process. Null when GL is
    // unavailable (the pool also when the global pool cannot be read back).
    static std::shared_ptr<gpu::GLContext> sharedContext();
    static std::shared_ptr<gpu::BufferPool> sharedBufferPool();
    static std::shared_ptr<gpu::BufferCopier> sharedBufferCopier();

    std::shared_ptr<gpu::GLContext> context;
    std::shared_ptr<gpu::BufferPool> bufferPool;
    std::shared_ptr<gpu::BufferCopier> bufferCopier;
};

}  // namespace quillora
