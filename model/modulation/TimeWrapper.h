#pragma once

#include "model/modulation/TimeMultiplier.h"
#include "model/modulation/TimeSource.h"

namespace quillora {

// A modulator's clock and rate as the render thread reads them: two small fields, so owners
// store the whole record in one atomic word (aligned to its size, so clang inlines the atomics too).
struct alignas(4) TimeWrapper {
    TimeSource source = TimeSource::time;
    TimeMultiplier multiplier = TimeMultiplier::x16;

    friend bool operator==(const TimeWrapper&, const TimeWrapper&) = default;
};

}  // namespace quillora
