#pragma once

namespace quillora {

// The step of one renderer's force generators: the render-clock time since that renderer's
// previous step, 1/60 s on its first, clamped to 1/240 … 1/15 s so a stall cannot fling them.
class ForceStepClock {
public:
    static constexpr float minimumStep = 1.0f / 240.0f;
    static constexpr float maximumStep = 1.0f / 15.0f;

    // The unclamped step, remembering `now` for the next one.
    double advance(double now);
    // The step the generators take.
    static float clamped(double step);

private:
    double lastForceStepTime_ = 0;
};

}  // namespace quillora
