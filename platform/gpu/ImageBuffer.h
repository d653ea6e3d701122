#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/gpu/Fence.h"
#include "platform/gpu/PixelFormat.h"
#include "platform/gpu/Texture.h"

namespace quillora::gpu {

// Takes back the textures of dropped pooled buffers (a pool's free list).
class TextureReturn {
public:
    virtual void takeBack(Texture&& texture, Fence&& fence) = 0;

protected:
    ~TextureReturn() = default;
};

// A GL image passed along the render path (track outputs, previews, screenshots), held by
// std::shared_ptr. It owns a texture; a pooled buffer hands the texture back to its pool when it
// is dropped, on any thread, without GL calls. The producer calls markProduced() after rendering
// into it; a consumer on another context calls waitUntilReadable() before sampling it.
class ImageBuffer {
public:
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };
    // Gets the texture back, with the fence of the last producer (possibly invalid).
    using Recycler = std::function<void(Texture&&, Fence&&)>;

    // A buffer that owns its texture outright. Null for an invalid texture.
    static std::shared_ptr<ImageBuffer> make(Texture texture);
    // A buffer whose texture goes to the recycler when the buffer is dropped.
    static std::shared_ptr<ImageBuffer> makePooled(Texture texture, Recycler recycler);
    // The same, giving the texture back to `home` while it lives (deleted otherwise). Buffer and
    // fence storage is recycled, so that buffers made every frame do not reach the heap.
    static std::shared_ptr<ImageBuffer> makePooled(Texture texture, std::weak_ptr<TextureReturn> home);

    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Pixel width and height of the texture.
    Size size() const;
    int width() const { return texture_.width(); }
    int height() const { return texture_.height(); }
    // The part of the texture that holds the image, in pixels; the whole texture unless set.
    Rect srcRect() const { return srcRect_; }
    void setSrcRect(Rect rect) { srcRect_ = rect; }
    // True when the image is stored upside down (its top row is GL row 0).
    bool flipped() const { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }
    // True when srcRect covers the whole texture.
    bool isFullFrame() const;

    PixelFormat pixelFormat() const { return texture_.format(); }
    // The GL pixel type of the content (GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE).
    unsigned pixelType() const { return glType(texture_.format()); }
    bool isFloat() const { return gpu::isFloat(texture_.format()); }

    std::uint64_t contentTimestamp() const { return contentTimestamp_; }
    void setContentTimestamp(std::uint64_t timestamp) { contentTimestamp_ = timestamp; }

    const Texture& texture() const { return texture_; }
    Texture& texture() { return texture_; }
    unsigned textureId() const { return texture_.id(); }

    // After rendering into the buffer on the current context: inserts a fence and flushes.
    void markProduced();
    // On the consumer's current context, before using the buffer: GPU-side wait on the
    // producer's fence (returns at once when there is none).
    void waitUntilReadable() const;
    // Blocks the calling thread until the producer's work is done (for CPU read-backs).
    Fence::WaitResult waitUntilReadableOnClient(std::chrono::nanoseconds timeout) const;
    bool hasPendingFence() const;

private:
    struct Private {
        explicit Private() = default;
    };

public:
    ImageBuffer(Private, Texture texture, Recycler recycler, std::weak_ptr<TextureReturn> home);

private:
    Texture texture_;
    Recycler recycler_;
    std::weak_ptr<TextureReturn> home_;
    Rect srcRect_;
    bool flipped_ = false;
    std::uint64_t contentTimestamp_ = 0;
    mutable std::mutex fenceMutex_;
    std::shared_ptr<Fence> fence_;
};

}  // namespace quillora::gpu
