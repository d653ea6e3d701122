#pragma once

#include <optional>

namespace quillora {

// The frame clock of a timed change-over: each step gives the seconds since the one before.
struct FrameStepClock {
    std::optional<double> lastTime;

    // Seconds since the previous step, 0 on the first, clamped to 0..0.25 so that a stalled
    // frame does not jump a fade; stores now.
    double step(double now);
};

}  // namespace quillora
