#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace quillora {

// The vision tracker's published values as mapped parameters read them on the render thread:
// one snapshot of the 71 vision channels (face, hands, body and their detailed points; the
// channel groups of the vision mapping kinds). The tracker (media/vision) interpolates its
// tracks and stores the snapshot here; readers copy it under the lock.
class VisionValueTable {
public:
    static constexpr int64_t channelCount = 71;
    using Snapshot = std::array<float, channelCount>;

    static VisionValueTable& shared();

    // The snapshot for the host time in seconds: the latest one the tracker stored.
    Snapshot mappingSnapshot(double hostTime) const;
    // The channel's value; 0 for a channel that names none. Horizontal coordinates read 1 − x
    // when invertX is on.
    static float channelValue(int64_t channel, const Snapshot& snapshot, bool invertX);
    static bool isHorizontalChannel(int64_t channel);

    // Render-side copy of the invert-X setting.
    std::atomic<bool> renderInvertX{false};

    // The tracker's write; a channel whose reading is not finite keeps its last value.
    void setSnapshot(const Snapshot& snapshot);
    void removeAllForTesting();

private:
    mutable std::mutex lock_;
    Snapshot snapshot_{};
};

}  // namespace quillora
