#pragma once

#include <atomic>
#include <optional>
#include <vector>

namespace quillora {

// Lowers the render loop's rate in steps when the machine cannot keep up with the chosen rate,
// and probes upwards again later. Render thread only; no lock.
class AutoFrameRateGovernor {
public:
    // The rate the loop currently runs at (shown as "running at N" in the output settings).
    static std::atomic<int> effectiveFPS;

    // Returns a new loop interval in seconds, or none.
    std::optional<double> tick(double now);

    int target = 0;
    std::vector<double> ladder;
    int step = 0;
    std::optional<int> probeFrom;
    int slowWindows = 0;
    double probeDelay = 30.0;
    double nextProbe = 0;
    double windowStart = 0;
    int windowFrames = 0;

private:
    void rebuildLadder(int chosen, double now);
    double applyStep(int index, double now);
    void restartWindow(double now);
};

}  // namespace quillora
