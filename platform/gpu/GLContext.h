#pragma once

#include <string>

namespace quillora::gpu {

// One GL context of the shared family. Used by one thread at a time.
class GLContext {
public:
    virtual ~GLContext() = default;

    // Makes the context current on the calling thread (without a surface). False when EGL refuses,
    // for example because the context is current on another thread.
    virtual bool makeCurrent() = 0;
    // Releases whatever context is current on the calling thread if it is this one.
    virtual void doneCurrent() = 0;
    virtual bool isCurrent() const = 0;
    // The EGLContext handle.
    virtual void* nativeHandle() const = 0;
    // GL version, profile and renderer, for logs.
    virtual std::string description() const = 0;
};

}  // namespace quillora::gpu
