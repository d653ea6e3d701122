#include "model/chain/ChainThumbnailManager.h"

#include <utility>

#include "model/chain/Chain.h"

namespace quillora {

ChainThumbnailManager& ChainThumbnailManager::shared() {
    static auto* manager = new ChainThumbnailManager();  // never released: render threads may outlive exit
    return *manager;
}

void ChainThumbnailManager::request(const UUID& chainId) {
    std::lock_guard lock(requestsLock_);
    pendingRequests_.insert(chainId);
}

std::set<UUID> ChainThumbnailManager::takePendingRequests() {
    std::lock_guard lock(requestsLock_);
    return std::exchange(pendingRequests_, {});
}

bool ChainThumbnailManager::isPending(const UUID& chainId) const {
    std::lock_guard lock(requestsLock_);
    return pendingRequests_.contains(chainId);
}

bool ChainThumbnailManager::offerFrame(const Chain& chain, const std::shared_ptr<gpu::ImageBuffer>& frame) {
    if (!frame) return false;
    std::lock_guard lock(requestsLock_);
    bool requested = pendingRequests_.erase(chain.id) > 0;
    auto held = captures_.find(chain.id);
    bool missing = held == captures_.end() || !held->second.frame;
    if (!requested && !missing) return false;
    std::erase_if(captures_, [](const auto& entry) { return entry.second.chain.expired(); });
    captures_[chain.id] = Capture{chain.weak_from_this(), frame};
    return true;
}

std::shared_ptr<gpu::ImageBuffer> ChainThumbnailManager::capturedFrame(const UUID& chainId) const {
    std::lock_guard lock(requestsLock_);
    auto held = captures_.find(chainId);
    return held == captures_.end() ? nullptr : held->second.frame;
}

}  // namespace quillora
