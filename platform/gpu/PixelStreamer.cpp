#include "platform/gpu/PixelStreamer.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cstring>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/Fence.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora::gpu {

namespace {
// Generous: a frame's read-back takes milliseconds; this only stops a lost GPU from hanging us.
constexpr std::chrono::seconds readbackTimeout{5};
}  // namespace

struct PixelStreamer::Readback {
    GLuint packBuffer = 0;
    std::size_t capacity = 0;
    int width = 0;
    int height = 0;
    Fence fence;

    ~Readback() {
        if (packBuffer && ContextFamily::ensureCurrent()) glDeleteBuffers(1, &packBuffer);
    }
};

PixelStreamer::PixelStreamer() = default;

PixelStreamer::~PixelStreamer() = default;

bool PixelStreamer::setNextBufferForStream(const std::shared_ptr<ImageBuffer>& buffer) {
    if (!buffer || !buffer->texture().isValid() || !ContextFamily::ensureCurrent()) return false;
    auto width = buffer->width();
    auto height = buffer->height();
    auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;

    std::unique_ptr<Readback> readback;
    {
        std::lock_guard lock(mutex_);
        if (spare_ && spare_->capacity >= bytes) readback = std::move(spare_);
    }
    if (!readback) {
        readback = std::make_unique<Readback>();
        glCreateBuffers(1, &readback->packBuffer);
        glNamedBufferStorage(readback->packBuffer, static_cast<GLsizeiptr>(bytes), nullptr, GL_MAP_READ_BIT);
        readback->capacity = bytes;
    }
    readback->width = width;
    readback->height = height;

    buffer->waitUntilReadable();
    GLint previousBuffer = 0, previousAlignment = 4, previousRowLength = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &previousRowLength);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readback->packBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureImage(buffer->textureId(), 0, GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes), nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, previousRowLength);
    readback->fence = Fence::insert();

    std::unique_ptr<Readback> dropped;
    std::lock_guard lock(mutex_);
    inFlight_.push_back(std::move(readback));
    if (inFlight_.size() > maxInFlight) {
        dropped = std::move(inFlight_.front());
        inFlight_.pop_front();
    }
    return true;
}

std::unique_ptr<PixelStreamer::Readback> PixelStreamer::takeOldest() {
    std::lock_guard lock(mutex_);
    if (inFlight_.empty()) return nullptr;
    auto oldest = std::move(inFlight_.front());
    inFlight_.pop_front();
    return oldest;
}

bool PixelStreamer::copyFromStreamToRawData(void* destination, int width, int height) {
    if (!destination || width <= 0 || height <= 0) return false;
    auto readback = takeOldest();
    if (!readback) return false;
    if (readback->width != width || readback->height != height) return false;
    if (!ContextFamily::ensureCurrent()) return false;
    if (readback->fence.isValid() && readback->fence.waitOnClient(readbackTimeout) != Fence::WaitResult::Signaled) {
        std::lock_guard lock(mutex_);
        inFlight_.push_front(std::move(readback));
        return false;
    }
    auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    const void* mapped = glMapNamedBufferRange(readback->packBuffer, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!mapped) return false;
    std::memcpy(destination, mapped, bytes);
    glUnmapNamedBuffer(readback->packBuffer);
    readback->fence = Fence();
    std::lock_guard lock(mutex_);
    spare_ = std::move(readback);
    return true;
}

void PixelStreamer::clearStream() {
    std::deque<std::unique_ptr<Readback>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(inFlight_);
}

std::size_t PixelStreamer::pendingCount() const {
    std::lock_guard lock(mutex_);
    return inFlight_.size();
}

}  // namespace quillora::gpu
