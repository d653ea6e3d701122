#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/uuid/UUID.h"

namespace quillora::gpu {
class ImageBuffer;
}

namespace quillora {

class Chain;

// The process-wide maker of chain thumbnails. Chains ask for a thumbnail by placing their id
// in the pending requests; the render side captures each requested chain's output later.
class ChainThumbnailManager {
public:
    static ChainThumbnailManager& shared();

    void request(const UUID& chainId);
    // Takes every pending request at once.
    std::set<UUID> takePendingRequests();
    bool isPending(const UUID& chainId) const;

    // Render side, after the chain has rendered as its track's live chain: keeps the frame as
    // the chain's capture when one was requested or none is held yet. True when it was kept.
    // The frame is held, not copied: a held buffer is not handed out again by its pool.
    bool offerFrame(const Chain& chain, const std::shared_ptr<gpu::ImageBuffer>& frame);
    // The frame last captured for the chain, if any.
    std::shared_ptr<gpu::ImageBuffer> capturedFrame(const UUID& chainId) const;

private:
    ChainThumbnailManager() = default;

    mutable std::mutex requestsLock_;
    std::set<UUID> pendingRequests_;
    struct Capture {
        std::weak_ptr<const Chain> chain;
        std::shared_ptr<gpu::ImageBuffer> frame;
    };
    // Captures of chains that are gone are dropped when the next one is kept.
    std::map<UUID, Capture> captures_;
};

}  // namespace quillora
