#include "model/chain/ChainThumbnailManager.h"

#include <utility>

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

}  // namespace quillora
