#pragma once

#include "model/chain/VisitedChains.h"
#include "platform/coding/StoredLimits.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The kinds of walk over nested chains and slots.
namespace chainwalk {
struct Start;
struct Stop;
struct TearDown;
struct ReleaseScenes;
struct RegenerateIds;
struct Encode;
struct Lookup;
struct Name;
struct Parameters;
struct Index;
struct Reach;
}  // namespace chainwalk

// One step of a walk into a chain or an effect slot, on this thread. The step is taken when
// its object is not on the walk's path yet and the path is not deeper than stored nesting can
// be, so that a chain or slot that holds itself, or nesting built deeper by hand, ends the walk
// there instead of the stack. Each kind of walk (the tag) keeps its own path, so one walk can
// run inside another over the same chains. Taking a step allocates nothing.
template <class Walk>
class ChainWalkStep {
public:
    // A chain level is the chain and the slot that holds it, with nested slots in between
    // counted against the same nesting limit.
    static constexpr int maximumDepth = 2 * limits::maximumChainNesting + 2;

    explicit ChainWalkStep(const UUID& id)
        : previous_(current_),
          taken_(depth_ < maximumDepth && !(previous_ && previous_->contains(id))),
          link_(previous_ ? *previous_ : root(), id) {
        if (!taken_) return;
        current_ = &link_;
        ++depth_;
    }
    ~ChainWalkStep() {
        if (!taken_) return;
        current_ = previous_;
        --depth_;
    }
    ChainWalkStep(const ChainWalkStep&) = delete;
    ChainWalkStep& operator=(const ChainWalkStep&) = delete;

    // False when the walk must not descend into the object.
    explicit operator bool() const { return taken_; }
    // Whether the object is already on the path: the walk came round a cycle.
    bool revisits() const { return !taken_ && previous_ && previous_->contains(link_.id()); }

private:
    static const VisitedChains& root() {
        static const VisitedChains empty;
        return empty;
    }

    const VisitedChains* previous_;
    bool taken_;
    VisitedChains link_;
    static inline thread_local const VisitedChains* current_ = nullptr;
    static inline thread_local int depth_ = 0;
};

}  // namespace quillora
