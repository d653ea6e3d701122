#include "output/diagnostics/FrameTimeHistory.h"

#include <algorithm>

namespace quillora {

void FrameTimeHistory::record(double start, float intervalMs, float renderMs) {
    std::lock_guard guard(lock_);
    ring_[static_cast<size_t>(nextIndex_)] = Frame{start, intervalMs, renderMs};
    nextIndex_ = (nextIndex_ + 1) % capacity;
    count_ = std::min(count_ + 1, capacity);
}

std::vector<FrameTimeHistory::Frame> FrameTimeHistory::frames(double since) const {
    std::lock_guard guard(lock_);
    std::vector<Frame> result;
    int index = (nextIndex_ - count_ + capacity) % capacity;
    for (int i = 0; i < count_; ++i) {
        const Frame& frame = ring_[static_cast<size_t>(index)];
        if (frame.start >= since) result.push_back(frame);
        index = (index + 1) % capacity;
    }
    return result;
}

}  // namespace quillora
