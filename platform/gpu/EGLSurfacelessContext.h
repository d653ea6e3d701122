#pragma once

#include <string>

#include "platform/gpu/GLContext.h"

namespace quillora::gpu {

// An EGL OpenGL context made current without a surface. Owns and destroys the EGLContext.
class EGLSurfacelessContext final : public GLContext {
public:
    EGLSurfacelessContext(void* eglDisplay, void* eglContext, std::string description);
    ~EGLSurfacelessContext() override;
    EGLSurfacelessContext(const EGLSurfacelessContext&) = delete;
    EGLSurfacelessContext& operator=(const EGLSurfacelessContext&) = delete;

    bool makeCurrent() override;
    void doneCurrent() override;
    bool isCurrent() const override;
    void* nativeHandle() const override { return context_; }
    std::string description() const override { return description_; }

private:
    void* display_;
    void* context_;
    std::string description_;
};

}  // namespace quillora::gpu
