#pragma once

#include "model/chain/SlotEasing.h"

namespace quillora {

// One timed change-over between two slots; the owner advances `fraction` each frame.
struct SlotTransition {
    // Seconds; 0 or less is a cut.
    double duration = 0;
    SlotEasing easing = SlotEasing::linear;
    // Linear progress, 0 at the start; may run past 1.
    double fraction = 0;

    // The fraction clamped to 0..1 through the easing; the curve at 1 for a cut.
    float easedFraction() const;
    bool isComplete() const;
};

}  // namespace quillora
