#pragma once

#include "platform/coding/StoredLimits.h"

namespace quillora {

// How deep the reader on this thread is in nested chains and in slots nested in slots: each
// level is one scope. A stored form deeper than limits::maximumChainNesting is refused, so
// that a crafted file cannot run the reader's stack out.
class ChainDecodeDepth {
public:
    ChainDecodeDepth() { ++depth_; }
    ~ChainDecodeDepth() { --depth_; }
    ChainDecodeDepth(const ChainDecodeDepth&) = delete;
    ChainDecodeDepth& operator=(const ChainDecodeDepth&) = delete;

    // Whether this level is one too many.
    bool tooDeep() const { return depth_ > limits::maximumChainNesting; }

private:
    static inline thread_local int depth_ = 0;
};

}  // namespace quillora
