#include "render/chain/RenderNesting.h"

#include <mutex>
#include <unordered_set>

#include "platform/coding/StoredLimits.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

thread_local int nestingDepth = 0;
thread_local const VisitedChains* currentPath = nullptr;

const VisitedChains& emptyPath() {
    static const VisitedChains path;
    return path;
}

// One line per offending chain or slot level, not one per frame.
void logOnce(const UUID* chainId, bool repeated) {
    static std::mutex lock;
    static std::unordered_set<UUID> logged;
    static bool loggedDepth = false;
    std::lock_guard guard(lock);
    if (repeated && chainId) {
        if (!logged.insert(*chainId).second) return;
        logf("[CHAIN-RENDER] chain %s contains itself; its input passes through\n", chainId->uuidString().c_str());
    } else {
        if (loggedDepth) return;
        loggedDepth = true;
        logf("[CHAIN-RENDER] nesting deeper than %d levels; the input passes through\n", limits::maximumChainNesting);
    }
}

}  // namespace

RenderNesting::RenderNesting(const UUID* chainId) {
    if (nestingDepth >= limits::maximumChainNesting) {
        logOnce(chainId, false);
        return;
    }
    if (chainId) {
        const VisitedChains& outer = currentPath ? *currentPath : emptyPath();
        if (outer.contains(*chainId)) {
            logOnce(chainId, true);
            return;
        }
        outerPath_ = currentPath;
        link_.emplace(outer, *chainId);
        currentPath = &*link_;
    }
    ++nestingDepth;
    entered_ = true;
}

RenderNesting::~RenderNesting() {
    if (!entered_) return;
    --nestingDepth;
    if (link_) currentPath = outerPath_;
}

int RenderNesting::depth() { return nestingDepth; }

}  // namespace quillora
