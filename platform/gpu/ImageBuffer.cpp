#include "platform/gpu/ImageBuffer.h"

#include <new>

namespace quillora::gpu {

namespace {

// Dropped blocks of one size, kept for reuse (at most kKept of them; the rest are freed).
class BlockList {
public:
    void* take() {
        std::lock_guard lock(mutex_);
        if (!head_) return nullptr;
        Node* node = head_;
        head_ = node->next;
        --count_;
        return node;
    }
    bool give(void* block) {
        std::lock_guard lock(mutex_);
        if (count_ >= kKept) return false;
        head_ = new (block) Node{head_};
        ++count_;
        return true;
    }

private:
    static constexpr std::size_t kKept = 4096;
    struct Node {
        Node* next;
    };
    std::mutex mutex_;
    Node* head_ = nullptr;
    std::size_t count_ = 0;
};

// Storage of shared objects (object and count in one block) drawn from a free list per kind.
template <class T>
struct RecycledAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && sizeof(T) >= sizeof(void*));

    RecycledAllocator() = default;
    template <class U>
    RecycledAllocator(const RecycledAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count == 1)
            if (void* block = blocks().take()) return static_cast<T*>(block);
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        if (count == 1 && blocks().give(block)) return;
        ::operator delete(block);
    }
    template <class U>
    bool operator==(const RecycledAllocator<U>&) const noexcept {
        return true;
    }

private:
    static BlockList& blocks() {
        // Never destroyed: blocks are given back while the process exits too.
        static auto* list = new BlockList();
        return *list;
    }
};

}  // namespace

std::shared_ptr<ImageBuffer> ImageBuffer::make(Texture texture) {
    if (!texture.isValid()) return nullptr;
    return std::make_shared<ImageBuffer>(Private(), std::move(texture), nullptr, std::weak_ptr<TextureReturn>());
}

std::shared_ptr<ImageBuffer> ImageBuffer::makePooled(Texture texture, Recycler recycler) {
    if (!texture.isValid()) return nullptr;
    return std::make_shared<ImageBuffer>(Private(), std::move(texture), std::move(recycler),
                                         std::weak_ptr<TextureReturn>());
}

std::shared_ptr<ImageBuffer> ImageBuffer::makePooled(Texture texture, std::weak_ptr<TextureReturn> home) {
    if (!texture.isValid()) return nullptr;
    return std::allocate_shared<ImageBuffer>(RecycledAllocator<ImageBuffer>(), Private(), std::move(texture),
                                             nullptr, std::move(home));
}

ImageBuffer::ImageBuffer(Private, Texture texture, Recycler recycler, std::weak_ptr<TextureReturn> home)
    : texture_(std::move(texture)), recycler_(std::move(recycler)), home_(std::move(home)) {
    srcRect_ = {0, 0, static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

ImageBuffer::~ImageBuffer() {
    std::shared_ptr<TextureReturn> home = home_.lock();
    if (!recycler_ && !home) return;
    Fence fence;
    // A fence another thread still holds (mid-wait) stays with that thread.
    if (fence_ && fence_.use_count() == 1) fence = std::move(*fence_);
    fence_.reset();
    if (recycler_)
        recycler_(std::move(texture_), std::move(fence));
    else
        home->takeBack(std::move(texture_), std::move(fence));
}

ImageBuffer::Size ImageBuffer::size() const {
    return {static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

bool ImageBuffer::isFullFrame() const {
    return srcRect_ == Rect{0, 0, static_cast<double>(texture_.width()), static_cast<double>(texture_.height())};
}

void ImageBuffer::markProduced() {
    auto fence = std::allocate_shared<Fence>(RecycledAllocator<Fence>(), Fence::insert());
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
