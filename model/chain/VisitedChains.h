#pragma once

#include "platform/uuid/UUID.h"

namespace quillora {

// The chains already updated on the current path of embedded chains, so that a chain on a path
// updates once and chains that embed each other stop. Each link lives on the stack of the
// update that added it and points to the path before it: walking a path allocates nothing.
class VisitedChains {
public:
    // The empty path.
    VisitedChains() = default;
    // The path with one more chain; `before` must outlive the new link.
    VisitedChains(const VisitedChains& before, const UUID& chainId) : before_(&before), id_(chainId), hasId_(true) {}
    VisitedChains(const VisitedChains&) = delete;
    VisitedChains& operator=(const VisitedChains&) = delete;

    bool contains(const UUID& chainId) const {
        for (const VisitedChains* link = this; link; link = link->before_)
            if (link->hasId_ && link->id_ == chainId) return true;
        return false;
    }

    // The id this link added; meaningless on the empty path.
    const UUID& id() const { return id_; }

private:
    const VisitedChains* before_ = nullptr;
    UUID id_;
    bool hasId_ = false;
};

}  // namespace quillora
