#include "model/values/playlists/TextRasterizer.h"

#include <mutex>

namespace quillora {
namespace {

// Read by the render thread and the main thread; installed rarely.
std::mutex& rasterizerLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<TextRasterizer>& rasterizerSlot() {
    static std::shared_ptr<TextRasterizer> rasterizer;
    return rasterizer;
}

}  // namespace

std::shared_ptr<TextRasterizer> TextRasterizer::shared() {
    std::lock_guard lock(rasterizerLock());
    return rasterizerSlot();
}

void TextRasterizer::setShared(std::shared_ptr<TextRasterizer> rasterizer) {
    std::lock_guard lock(rasterizerLock());
    rasterizerSlot() = std::move(rasterizer);
}

}  // namespace quillora
