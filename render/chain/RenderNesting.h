#pragma once

#include <optional>

#include "model/chain/VisitedChains.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The path of chains and nested slots the current thread's render is inside, so that a chain
// that embeds itself, or slots nested past the limit, stop instead of exhausting the stack.
// Each level lives on the stack of the render that entered it; entering allocates nothing.
class RenderNesting {
public:
    // Enters a level; for a chain, `chainId` joins the path. entered() is false when the level
    // would repeat a chain on the path or go past the nesting limit: the caller then passes its
    // input through. Leaving happens on destruction.
    explicit RenderNesting(const UUID* chainId);
    ~RenderNesting();
    RenderNesting(const RenderNesting&) = delete;
    RenderNesting& operator=(const RenderNesting&) = delete;

    bool entered() const { return entered_; }

    // The levels the current thread is inside.
    static int depth();

private:
    bool entered_ = false;
    const VisitedChains* outerPath_ = nullptr;
    std::optional<VisitedChains> link_;
};

}  // namespace quillora
