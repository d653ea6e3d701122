#pragma once

#include <cstdint>

namespace quillora {

// The one current time of render-thread timing, in seconds. While an offline export renders
// frames it is the export's start plus frame index / frame rate, so fades and freshness follow
// export time; otherwise it is the host media time.
class RenderClock {
public:
    static double now();

    // The offline exporter's controls.
    static void beginOffline(double startMediaTime, double frameRate);
    static void setOfflineFrameIndex(int64_t frameIndex);
    static void endOffline();
    static bool isOffline();

    // Tests pin the clock to a value they move by hand; a negative value releases it.
    static void setFixedTimeForTesting(double seconds);
};

}  // namespace quillora
