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

struct BufferPool::Shelf {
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

    std::mutex mutex;
    std::map<Key, std::vector<Entry>> free;
    std::uint64_t frame = 0;
    int idleFrameLimit = 60;

    void put(Texture&& texture, Fence&& fence) {
        Key key{texture.width(), texture.height(), texture.format()};
        std::lock_guard lock(mutex);
        free[key].push_back(Entry{std::move(texture), std::move(fence), frame});
    }

    std::optional<Entry> take(const Key& key) {
        std::lock_guard lock(mutex);
        auto found = free.find(key);
        if (found == free.end() || found->second.empty()) return std::nullopt;
        // The most recently released texture is the likeliest to still be in caches.
        Entry entry = std::move(found->second.back());
        found->second.pop_back();
        if (found->second.empty()) free.erase(found);
        return entry;
    }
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
    std::weak_ptr<Shelf> shelf = shelf_;
    return ImageBuffer::makePooled(std::move(*texture), [shelf](Texture&& released, Fence&& fence) {
        if (auto alive = shelf.lock())
            alive->put(std::move(released), std::move(fence));
        // Otherwise the pool is gone and the texture is deleted here.
    });
}

void BufferPool::housekeeping() {
    std::vector<Shelf::Entry> expired;
    {
        std::lock_guard lock(shelf_->mutex);
        ++shelf_->frame;
        for (auto it = shelf_->free.begin(); it != shelf_->free.end();) {
            auto& entries = it->second;
            for (auto entry = entries.begin(); entry != entries.end();) {
                if (shelf_->frame - entry->releasedAtFrame > static_cast<std::uint64_t>(shelf_->idleFrameLimit)) {
                    expired.push_back(std::move(*entry));
                    entry = entries.erase(entry);
                } else {
                    ++entry;
                }
            }
            it = entries.empty() ? shelf_->free.erase(it) : std::next(it);
        }
    }
    // Deleted outside the lock; each texture finds a context for its own deletion.
    if (!expired.empty()) ContextFamily::ensureCurrent();
}

void BufferPool::purge() {
    std::map<Shelf::Key, std::vector<Shelf::Entry>> all;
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
    for (auto& [key, entries] : shelf_->free) count += entries.size();
    return count;
}

}  // namespace quillora::gpu
