#include "platform/gpu/BufferPool.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/Fence.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Texture.h"

namespace quillora::gpu {

namespace {

std::mutex globalMutex;
std::shared_ptr<BufferPool>& globalPool() {
    // Never destroyed: buffers released while the process exits still find it.
    static auto* pool = new std::shared_ptr<BufferPool>();
    return *pool;
}

}  // namespace

struct BufferPool::Shelf final : TextureReturn {
    struct Key {
        int width;
        int height;
        PixelFormat format;
        bool operator<(const Key& other) const {
            return std::tie(width, height, format) < std::tie(other.width, other.height, other.format);
        }
    };
    struct Entry {
        Texture texture;
        Fence fence;  // the last producer's, waited on before the texture is handed out again
        std::uint64_t releasedAtFrame = 0;
    };

    // The free textures of one key. An emptied list stays (with its capacity) while its key is
    // in use, so that steady hand-outs and returns do not reach the heap.
    struct List {
        std::vector<Entry> entries;
        std::uint64_t usedAtFrame = 0;
    };

    std::mutex mutex;
    std::map<Key, List> free;
    std::uint64_t frame = 0;
    int idleFrameLimit = 60;

    void takeBack(Texture&& texture, Fence&& fence) override {
        Key key{texture.width(), texture.height(), texture.format()};
        std::lock_guard lock(mutex);
        List& list = free[key];
        list.usedAtFrame = frame;
        list.entries.push_back(Entry{std::move(texture), std::move(fence), frame});
    }

    std::optional<Entry> take(const Key& key) {
        std::lock_guard lock(mutex);
        auto found = free.find(key);
        if (found == free.end()) return std::nullopt;
        found->second.usedAtFrame = frame;
        if (found->second.entries.empty()) return std::nullopt;
        // The most recently released texture is the likeliest to still be in caches.
        Entry entry = std::move(found->second.entries.back());
        found->second.entries.pop_back();
        return entry;
    }

    bool idle(std::uint64_t since) const { return frame - since > static_cast<std::uint64_t>(idleFrameLimit); }
};

std::shared_ptr<BufferPool> BufferPool::createGlobal(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat) {
    auto pool = std::make_shared<BufferPool>(std::move(sharedContext), std::move(pixelFormat));
    std::lock_guard lock(globalMutex);
    globalPool() = pool;
    return pool;
}

std::shared_ptr<BufferPool> BufferPool::global() {
    std::lock_guard lock(globalMutex);
    return globalPool();
}

BufferPool::BufferPool(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat)
    : sharedContext_(std::move(sharedContext)), pixelFormat_(std::move(pixelFormat)), shelf_(std::make_shared<Shelf>()) {}

BufferPool::~BufferPool() {
    purge();
}

std::shared_ptr<ImageBuffer> BufferPool::allocBuffer(int width, int height) {
    return alloc(width, height, PixelFormat::RGBA8);
}

std::shared_ptr<ImageBuffer> BufferPool::allocHalfFloatBuffer(int width, int height) {
    return alloc(width, height, PixelFormat::RGBA16F);
}

std::shared_ptr<ImageBuffer> BufferPool::allocBGR2DTexSized(int width, int height) {
    return alloc(width, height, PixelFormat::BGRA8);
}

std::shared_ptr<ImageBuffer> BufferPool::alloc(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!ContextFamily::ensureCurrent()) return nullptr;
    std::optional<Texture> texture;
    if (auto entry = shelf_->take({width, height, format})) {
        // The texture's last user may still have GPU work on it in another context.
        entry->fence.waitOnServer();
        texture = std::move(entry->texture);
        texture->setFilter(Texture::Filter::Linear);
        texture->setWrap(Texture::Wrap::ClampToEdge);
    } else {
        texture = Texture::create(width, height, format);
        if (!texture) return nullptr;
    }
    // Once the pool is gone a dropped buffer's texture is deleted instead.
    return ImageBuffer::makePooled(std::move(*texture), std::weak_ptr<TextureReturn>(shelf_));
}

void BufferPool::housekeeping() {
    std::vector<Shelf::Entry> expired;
    {
        std::lock_guard lock(shelf_->mutex);
        ++shelf_->frame;
        for (auto it = shelf_->free.begin(); it != shelf_->free.end();) {
            auto& entries = it->second.entries;
            for (auto entry = entries.begin(); entry != entries.end();) {
                if (shelf_->idle(entry->releasedAtFrame)) {
                    expired.push_back(std::move(*entry));
                    entry = entries.erase(entry);
                } else {
                    ++entry;
                }
            }
            it = entries.empty() && shelf_->idle(it->second.usedAtFrame) ? shelf_->free.erase(it) : std::next(it);
        }
    }
    // Deleted outside the lock; each texture finds a context for its own deletion.
    if (!expired.empty()) ContextFamily::ensureCurrent();
}

void BufferPool::purge() {
    std::map<Shelf::Key, Shelf::List> all;
    {
        std::lock_guard lock(shelf_->mutex);
        all.swap(shelf_->free);
    }
    if (!all.empty()) ContextFamily::ensureCurrent();
}

int BufferPool::idleFrameLimit() const {
    std::lock_guard lock(shelf_->mutex);
    return shelf_->idleFrameLimit;
}

void BufferPool::setIdleFrameLimit(int frames) {
    std::lock_guard lock(shelf_->mutex);
    shelf_->idleFrameLimit = frames < 0 ? 0 : frames;
}

std::size_t BufferPool::freeTextureCount() const {
    std::lock_guard lock(shelf_->mutex);
    std::size_t count = 0;
    for (auto& [key, list] : shelf_->free) count += list.entries.size();
    return count;
}

}  // namespace quillora::gpu
