#pragma once

#include <array>
#include <mutex>
#include <vector>

namespace quillora {

// Ring of the last 4096 render ticks; written on the render thread, read anywhere.
class FrameTimeHistory {
public:
    struct Frame {
        double start = 0;      // media-clock seconds at the tick's start
        float intervalMs = 0;  // since the previous tick's start; 0 for the first
        float renderMs = 0;
    };
    static constexpr int capacity = 4096;

    void record(double start, float intervalMs, float renderMs);
    // Frames whose start is at or after `since`, oldest first.
    std::vector<Frame> frames(double since) const;

private:
    mutable std::mutex lock_;
    std::array<Frame, capacity> ring_{};
    int nextIndex_ = 0;
    int count_ = 0;
};

}  // namespace quillora
