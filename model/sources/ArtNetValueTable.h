#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "model/parameters/ArtNetColorBinding.h"
#include "model/sources/ArtNetChannelScale.h"

namespace quillora {

// The latest DMX frame of every Art-Net universe with the per-channel reading settings: the
// side of the Art-Net input that mapped parameters read on the render thread. The Art-Net
// server (control/artnet) stores each received frame and mirrors its scale table here. A
// channel key is universe × 512 + index. Readers share the lock; a smoothed read and every
// write take it alone.
class ArtNetValueTable {
public:
    using Frame = std::array<uint8_t, 512>;

    static ArtNetValueTable& shared();

    // 0..1, or none for a negative key or a universe that sent nothing. A 16-bit channel with
    // a following slot reads the two bytes big-endian; a channel with a smoothing time is
    // smoothed by the time since its previous read.
    std::optional<float> channelValue(int64_t key);
    // The HSV component (0 hue, 1 saturation, 2 value; clamped into 0..2) of channels key,
    // key + 1 and key + 2 read as a colour in the model; a missing channel counts as 0.
    float colorComponentValue(int64_t key, ArtNetColorModel model, int64_t component);

    // The server's writes; a scale with a non-finite smoothing time is refused.
    void setFrame(int64_t universe, const Frame& frame);
    void setScale(int64_t key, const ArtNetChannelScale& scale);
    void removeScale(int64_t key);
    // Replaces every scale and forgets all smoothing memory.
    void replaceScales(const std::map<int64_t, ArtNetChannelScale>& scales);

    // Tests: forget everything; read the smoothing clock from the given source (null: host clock).
    void removeAllForTesting();
    void setClockForTesting(double (*seconds)());

private:
    struct Smoothing {
        float value = 0;
        double lastReadTime = 0;
    };
    double now() const;

    mutable std::shared_mutex mutex_;
    std::unordered_map<int64_t, std::shared_ptr<const Frame>> frames_;
    std::unordered_map<int64_t, ArtNetChannelScale> scales_;
    std::unordered_map<int64_t, Smoothing> smoothing_;
    double (*clock_)() = nullptr;
};

}  // namespace quillora
