#include "platform/gpu/EGLSurfacelessContext.h"

#include <epoxy/egl.h>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ContextObjects.h"

namespace quillora::gpu {

EGLSurfacelessContext::EGLSurfacelessContext(void* eglDisplay, void* eglContext, std::string description)
    : display_(eglDisplay), context_(eglContext), description_(std::move(description)) {}

EGLSurfacelessContext::~EGLSurfacelessContext() {
    // Deletes this context's framebuffers and vertex arrays while it is still current here, and
    // forgets them in any case: a later context may be given the same handle.
    ContextObjects::contextDestroyed(context_);
    doneCurrent();
    // A context current on another thread is destroyed by EGL once that thread lets it go.
    eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
}

bool EGLSurfacelessContext::makeCurrent() {
    eglBindAPI(EGL_OPENGL_API);
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void EGLSurfacelessContext::doneCurrent() {
    if (!isCurrent()) return;
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EGLSurfacelessContext::isCurrent() const {
    return ContextFamily::currentNativeContext() == context_;
}

}  // namespace quillora::gpu
