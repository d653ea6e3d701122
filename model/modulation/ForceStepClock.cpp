#include "model/modulation/ForceStepClock.h"

#include <algorithm>

namespace quillora {

double ForceStepClock::advance(double now) {
    double step = lastForceStepTime_ > 0 ? now - lastForceStepTime_ : 1.0 / 60.0;
    lastForceStepTime_ = now;
    return step;
}

float ForceStepClock::clamped(double step) {
    return std::clamp(static_cast<float>(step), minimumStep, maximumStep);
}

}  // namespace quillora
