#pragma once

#include <mutex>
#include <set>

#include "platform/uuid/UUID.h"

namespace quillora {

// The process-wide maker of chain thumbnails. Chains ask for a thumbnail by placing their id
// in the pending requests; the render side captures each requested chain's output later.
class ChainThumbnailManager {
public:
    static ChainThumbnailManager& shared();

    void request(const UUID& chainId);
    // Takes every pending request at once.
    std::set<UUID> takePendingRequests();
    bool isPending(const UUID& chainId) const;

private:
    ChainThumbnailManager() = default;

    mutable std::mutex requestsLock_;
    std::set<UUID> pendingRequests_;
};

}  // namespace quillora
