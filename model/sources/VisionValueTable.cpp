#include "model/sources/VisionValueTable.h"

#include <algorithm>
#include <cmath>

namespace quillora {

VisionValueTable& VisionValueTable::shared() {
    static auto* table = new VisionValueTable();  // lives for the process
    return *table;
}

VisionValueTable::Snapshot VisionValueTable::mappingSnapshot(double hostTime) const {
    (void)hostTime;
    std::lock_guard lock(lock_);
    return snapshot_;
}

bool VisionValueTable::isHorizontalChannel(int64_t channel) {
    static constexpr int64_t horizontal[] = {0,  7,  9,  13, 15, 17, 23, 25, 27, 34, 36, 38,
                                             40, 42, 44, 46, 48, 50, 54, 56, 60, 62, 64};
    return std::find(std::begin(horizontal), std::end(horizontal), channel) != std::end(horizontal);
}

float VisionValueTable::channelValue(int64_t channel, const Snapshot& snapshot, bool invertX) {
    if (channel < 0 || channel >= channelCount) return 0;
    float value = snapshot[static_cast<size_t>(channel)];
    if (invertX && isHorizontalChannel(channel)) return 1 - value;
    return value;
}

void VisionValueTable::setSnapshot(const Snapshot& snapshot) {
    std::lock_guard lock(lock_);
    // A channel without a finite reading keeps its last one.
    for (size_t channel = 0; channel < snapshot.size(); ++channel)
        if (std::isfinite(snapshot[channel])) snapshot_[channel] = snapshot[channel];
}

void VisionValueTable::removeAllForTesting() {
    std::lock_guard lock(lock_);
    snapshot_ = {};
    renderInvertX = false;
}

}  // namespace quillora
