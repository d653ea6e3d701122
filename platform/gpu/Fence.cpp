#include "platform/gpu/Fence.h"

#include <epoxy/gl.h>

#include "platform/gpu/ContextFamily.h"

namespace quillora::gpu {

Fence Fence::insert() {
    if (!ContextFamily::anyCurrent()) return Fence();
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Other contexts only see the fence once it has been flushed.
    glFlush();
    return Fence(sync);
}

Fence::~Fence() {
    release();
}

Fence::Fence(Fence&& other) noexcept : sync_(other.sync_) {
    other.sync_ = nullptr;
}

Fence& Fence::operator=(Fence&& other) noexcept {
    if (this != &other) {
        release();
        sync_ = other.sync_;
        other.sync_ = nullptr;
    }
    return *this;
}

void Fence::release() {
    if (!sync_) return;
    if (ContextFamily::ensureCurrent()) glDeleteSync(static_cast<GLsync>(sync_));
    sync_ = nullptr;
}

void Fence::waitOnServer() const {
    if (!sync_ || !ContextFamily::anyCurrent()) return;
    glWaitSync(static_cast<GLsync>(sync_), 0, GL_TIMEOUT_IGNORED);
}

Fence::WaitResult Fence::waitOnClient(std::chrono::nanoseconds timeout) const {
    if (!sync_ || !ContextFamily::ensureCurrent()) return WaitResult::Failed;
    auto nanoseconds = static_cast<GLuint64>(timeout.count() > 0 ? timeout.count() : 0);
    switch (glClientWaitSync(static_cast<GLsync>(sync_), GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds)) {
        case GL_ALREADY_SIGNALED:
        case GL_CONDITION_SATISFIED: return WaitResult::Signaled;
        case GL_TIMEOUT_EXPIRED: return WaitResult::TimedOut;
        default: return WaitResult::Failed;
    }
}

bool Fence::isSignaled() const {
    if (!sync_ || !ContextFamily::ensureCurrent()) return false;
    GLint status = GL_UNSIGNALED;
    glGetSynciv(static_cast<GLsync>(sync_), GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
}

}  // namespace quillora::gpu
