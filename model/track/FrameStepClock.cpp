#include "model/track/FrameStepClock.h"

#include <algorithm>

namespace quillora {

double FrameStepClock::step(double now) {
    double elapsed = lastTime ? std::clamp(now - *lastTime, 0.0, 0.25) : 0.0;
    lastTime = now;
    return elapsed;
}

}  // namespace quillora
