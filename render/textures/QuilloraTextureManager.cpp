#include "render/textures/QuilloraTextureManager.h"

#include <utility>

#include "platform/clock/RenderClock.h"

namespace quillora {

// Images replaced or removed are released after the lock: releasing one returns its texture to
// the buffer pool, and the registry's lock must stay a leaf.

QuilloraTextureManager& QuilloraTextureManager::shared() {
    static auto* manager = new QuilloraTextureManager();
    return *manager;
}

size_t QuilloraTextureManager::EmbeddedChainKeyHash::operator()(const EmbeddedChainKey& key) const {
    size_t h = std::hash<UUID>()(key.chainID);
    auto mix = [&h](size_t value) { h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    if (key.input) {
        mix(1);
        mix(std::hash<const void*>()(key.input));
    } else {
        mix(0);
    }
    return h;
}

QuilloraTextureManager::Image QuilloraTextureManager::takeTap(const UUID& id) {
    auto found = taps_.find(id);
    if (found == taps_.end()) return nullptr;
    Image image = std::move(found->second);
    taps_.erase(found);
    return image;
}

void QuilloraTextureManager::setTexture(const UUID& id, Image image) {
    Image released;
    std::lock_guard guard(lock_);
    released = std::exchange(textures_[id], std::move(image));
}

QuilloraTextureManager::Image QuilloraTextureManager::texture(const UUID& id) {
    double now = RenderClock::now();
    std::lock_guard guard(lock_);
    // The read counts even when nothing is stored, so a source that has not rendered yet still
    // learns that somebody looks at it.
    sourceReadTimes_[id] = now;
    auto found = textures_.find(id);
    return found == textures_.end() ? nullptr : found->second;
}

QuilloraTextureManager::Image QuilloraTextureManager::peekTexture(const UUID& id) {
    std::lock_guard guard(lock_);
    auto found = textures_.find(id);
    return found == textures_.end() ? nullptr : found->second;
}

bool QuilloraTextureManager::isSourceRecentlyRead(const UUID& id) {
    double now = RenderClock::now();
    std::lock_guard guard(lock_);
    auto found = sourceReadTimes_.find(id);
    return found != sourceReadTimes_.end() && now - found->second < 0.5;
}

void QuilloraTextureManager::setPositionTexture(const UUID& id, Image image) {
    Image released;
    std::lock_guard guard(lock_);
    released = std::exchange(positionTextures_[id], std::move(image));
}

QuilloraTextureManager::Image QuilloraTextureManager::positionTexture(const UUID& id) {
    std::lock_guard guard(lock_);
    auto found = positionTextures_.find(id);
    return found == positionTextures_.end() ? nullptr : found->second;
}

void QuilloraTextureManager::addHighPrecisionConsumer(const UUID& sourceID, const UUID& consumerID) {
    std::lock_guard guard(lock_);
    highPrecisionConsumers_[sourceID].insert(consumerID);
}

void QuilloraTextureManager::removeHighPrecisionConsumer(const UUID& sourceID, const UUID& consumerID) {
    std::lock_guard guard(lock_);
    auto found = highPrecisionConsumers_.find(sourceID);
    if (found == highPrecisionConsumers_.end()) return;
    found->second.erase(consumerID);
    if (found->second.empty()) highPrecisionConsumers_.erase(found);
}

void QuilloraTextureManager::removeHighPrecisionConsumerEverywhere(const UUID& consumerID) {
    std::lock_guard guard(lock_);
    for (auto it = highPrecisionConsumers_.begin(); it != highPrecisionConsumers_.end();) {
        it->second.erase(consumerID);
        it = it->second.empty() ? highPrecisionConsumers_.erase(it) : std::next(it);
    }
}

bool QuilloraTextureManager::hasHighPrecisionConsumers(const UUID& sourceID) {
    std::lock_guard guard(lock_);
    auto found = highPrecisionConsumers_.find(sourceID);
    return found != highPrecisionConsumers_.end() && !found->second.empty();
}

void QuilloraTextureManager::subscribeTap(const UUID& id) {
    std::lock_guard guard(lock_);
    tapSubscribers_[id] += 1;
}

void QuilloraTextureManager::unsubscribeTap(const UUID& id) {
    Image released;
    std::lock_guard guard(lock_);
    auto found = tapSubscribers_.find(id);
    if (found == tapSubscribers_.end()) return;
    if (found->second > 1) {
        found->second -= 1;
        return;
    }
    // The image goes with the last subscription so no stale image stays reachable.
    tapSubscribers_.erase(found);
    released = takeTap(id);
}

bool QuilloraTextureManager::hasTapSubscribers(const UUID& id) {
    std::lock_guard guard(lock_);
    return tapSubscribers_.contains(id);
}

void QuilloraTextureManager::setTapTexture(const UUID& id, Image image) {
    Image released;
    std::lock_guard guard(lock_);
    if (image) {
        released = std::exchange(taps_[id], std::move(image));
    } else {
        released = takeTap(id);
    }
}

QuilloraTextureManager::Image QuilloraTextureManager::tapTexture(const UUID& id) {
    std::lock_guard guard(lock_);
    auto found = taps_.find(id);
    return found == taps_.end() ? nullptr : found->second;
}

void QuilloraTextureManager::removeTap(const UUID& id) {
    Image released;
    std::lock_guard guard(lock_);
    released = takeTap(id);
}

void QuilloraTextureManager::setFluid3DTexture(const UUID& id, GPUTexture texture) {
    GPUTexture released;
    std::lock_guard guard(lock_);
    released = std::exchange(fluid3DTextures_[id], std::move(texture));
}

QuilloraTextureManager::GPUTexture QuilloraTextureManager::fluid3DTexture(const UUID& id) {
    std::lock_guard guard(lock_);
    auto found = fluid3DTextures_.find(id);
    return found == fluid3DTextures_.end() ? nullptr : found->second;
}

void QuilloraTextureManager::setCameraTexture(const std::string& deviceID, Image image) {
    Image released;
    std::lock_guard guard(lock_);
    released = std::exchange(cameraTextures_[deviceID], std::move(image));
}

QuilloraTextureManager::Image QuilloraTextureManager::cameraDepthTexture(const std::string& deviceID) {
    std::lock_guard guard(lock_);
    auto found = cameraDepthTextures_.find(deviceID);
    return found == cameraDepthTextures_.end() ? nullptr : found->second;
}

void QuilloraTextureManager::setProjectionOutputTexture(Image image) {
    Image released;
    std::lock_guard guard(lock_);
    released = std::exchange(projectionOutputTexture_, std::move(image));
}

QuilloraTextureManager::Image QuilloraTextureManager::projectionOutputTexture() {
    std::lock_guard guard(lock_);
    return projectionOutputTexture_;
}

void QuilloraTextureManager::setProjectionQuadMaskTexture(Image image) {
    Image released;
    std::lock_guard guard(lock_);
    released = std::exchange(projectionQuadMaskTexture_, std::move(image));
}

QuilloraTextureManager::Image QuilloraTextureManager::projectionQuadMaskTexture() {
    std::lock_guard guard(lock_);
    return projectionQuadMaskTexture_;
}

QuilloraTextureManager::Image QuilloraTextureManager::embeddedChainRender(const UUID& chainID, const Image& input) {
    std::lock_guard guard(lock_);
    auto found = embeddedChainRenders_.find(EmbeddedChainKey{chainID, input.get()});
    return found == embeddedChainRenders_.end() ? nullptr : found->second.render;
}

void QuilloraTextureManager::setEmbeddedChainRender(const UUID& chainID, const Image& input, Image image) {
    EmbeddedChainRender released;
    std::lock_guard guard(lock_);
    released = std::exchange(embeddedChainRenders_[EmbeddedChainKey{chainID, input.get()}],
                             EmbeddedChainRender{input, std::move(image)});
}

void QuilloraTextureManager::clearEmbeddedChainRenders() {
    // Dropping images can release GPU objects; do it after the lock is released.
    std::unordered_map<EmbeddedChainKey, EmbeddedChainRender, EmbeddedChainKeyHash> dropped;
    {
        std::lock_guard guard(lock_);
        if (embeddedChainRenders_.empty()) return;
        dropped.swap(embeddedChainRenders_);
    }
}

}  // namespace quillora
