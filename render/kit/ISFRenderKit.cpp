#include "render/kit/ISFRenderKit.h"

#include <mutex>

#include "platform/gpu/BufferCopier.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLContext.h"
#include "platform/log/Log.h"
#include "render/kit/GLSceneOperations.h"

namespace quillora {

ISFRenderKit::ISFRenderKit()
    : context(sharedContext()), bufferPool(sharedBufferPool()), bufferCopier(sharedBufferCopier()) {}

gpu::GLPixelFormat ISFRenderKit::defaultGLPixelFormat() {
    return defaultGLPixelFormat(GLSceneOperations::system());
}

gpu::GLPixelFormat ISFRenderKit::defaultGLPixelFormat(const GLSceneOperations& scene) {
    if (auto format = scene.defaultPixelFormat()) return *format;
    logf("[GL-DEBUG-PIXELFORMAT] defaultPixelFormat nil (active display mask=%u), using screen-independent fallback",
         static_cast<unsigned>(scene.glDisplayMaskForAllScreens()));
    if (auto format = scene.makePixelFormat({gpu::GLPixelFormat::Accelerated, gpu::GLPixelFormat::AllowOfflineRenderers, 0}))
        return *format;
    logLine("[GL-DEBUG-PIXELFORMAT] accelerated fallback nil, using software renderer");
    if (auto format = scene.makePixelFormat({gpu::GLPixelFormat::AllowOfflineRenderers, 0})) return *format;
    // Callers rely on always getting a format; every context here is made the same way anyway.
    gpu::GLPixelFormat format;
    format.attributes = {gpu::GLPixelFormat::AllowOfflineRenderers};
    return format;
}

// The three objects are deliberately never destroyed: releasing GL objects while the process
// exits, after the family's contexts are gone, is what must not happen.
std::shared_ptr<gpu::GLContext> ISFRenderKit::sharedContext() {
    static std::once_flag once;
    static std::shared_ptr<gpu::GLContext>* context = nullptr;
    std::call_once(once, [] {
        defaultGLPixelFormat();
        context = new std::shared_ptr<gpu::GLContext>(gpu::ContextFamily::root());
    });
    return *context;
}

std::shared_ptr<gpu::BufferPool> ISFRenderKit::sharedBufferPool() {
    static std::once_flag once;
    static std::shared_ptr<gpu::BufferPool>* pool = nullptr;
    std::call_once(once, [] {
        auto root = sharedContext();
        pool = new std::shared_ptr<gpu::BufferPool>();
        if (!root) return;
        gpu::BufferPool::createGlobal(root, defaultGLPixelFormat());
        *pool = gpu::BufferPool::global();
    });
    return *pool;
}

std::shared_ptr<gpu::BufferCopier> ISFRenderKit::sharedBufferCopier() {
    static std::once_flag once;
    static std::shared_ptr<gpu::BufferCopier>* copier = nullptr;
    std::call_once(once, [] {
        auto root = sharedContext();
        copier = new std::shared_ptr<gpu::BufferCopier>(std::make_shared<gpu::BufferCopier>(root, defaultGLPixelFormat()));
    });
    return *copier;
}

}  // namespace quillora
