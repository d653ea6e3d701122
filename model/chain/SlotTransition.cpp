#include "model/chain/SlotTransition.h"

#include <algorithm>

namespace quillora {
namespace {

float clampedFraction(double fraction) {
    if (!(fraction > 0)) return 0.0f;
    return static_cast<float>(std::min(fraction, 1.0));
}

}  // namespace

float SlotTransition::easedFraction() const {
    if (duration <= 0) return apply(easing, 1.0f);
    return apply(easing, clampedFraction(fraction));
}

bool SlotTransition::isComplete() const { return duration <= 0 || clampedFraction(fraction) >= 1.0f; }

}  // namespace quillora
