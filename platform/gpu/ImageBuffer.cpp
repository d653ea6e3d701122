#include "platform/gpu/ImageBuffer.h"

namespace quillora::gpu {

std::shared_ptr<ImageBuffer> ImageBuffer::make(Texture texture) {
    if (!texture.isValid()) return nullptr;
    return std::shared_ptr<ImageBuffer>(new ImageBuffer(std::move(texture), nullptr));
}

std::shared_ptr<ImageBuffer> ImageBuffer::makePooled(Texture texture, Recycler recycler) {
    if (!texture.isValid()) return nullptr;
    return std::shared_ptr<ImageBuffer>(new ImageBuffer(std::move(texture), std::move(recycler)));
}

ImageBuffer::ImageBuffer(Texture texture, Recycler recycler)
    : texture_(std::move(texture)), recycler_(std::move(recycler)) {
    srcRect_ = {0, 0, static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

ImageBuffer::~ImageBuffer() {
    if (!recycler_) return;
    Fence fence;
    // A fence another thread still holds (mid-wait) stays with that thread.
    if (fence_ && fence_.use_count() == 1) fence = std::move(*fence_);
    fence_.reset();
    recycler_(std::move(texture_), std::move(fence));
}

ImageBuffer::Size ImageBuffer::size() const {
    return {static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

bool ImageBuffer::isFullFrame() const {
    return srcRect_ == Rect{0, 0, static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

void ImageBuffer::markProduced() {
    auto fence = std::make_shared<Fence>(Fence::insert());
    std::lock_guard lock(fenceMutex_);
    fence_ = fence->isValid() ? std::move(fence) : nullptr;
}

void ImageBuffer::waitUntilReadable() const {
    std::shared_ptr<Fence> fence;
    {
        std::lock_guard lock(fenceMutex_);
        fence = fence_;
    }
    if (fence) fence->waitOnServer();
}

Fence::WaitResult ImageBuffer::waitUntilReadableOnClient(std::chrono::nanoseconds timeout) const {
    std::shared_ptr<Fence> fence;
    {
        std::lock_guard lock(fenceMutex_);
        fence = fence_;
    }
    return fence ? fence->waitOnClient(timeout) : Fence::WaitResult::Signaled;
}

bool ImageBuffer::hasPendingFence() const {
    std::lock_guard lock(fenceMutex_);
    return fence_ != nullptr;
}

}  // namespace quillora::gpu
