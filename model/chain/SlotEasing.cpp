#include "model/chain/SlotEasing.h"

#include <algorithm>
#include <cmath>

namespace quillora {
namespace {

// The bouncing ease-out; `bounce` mirrors it so the bounces come at the start.
float bounceOut(float u) {
    constexpr float factor = 7.5625f;
    if (u < 1.0f / 2.75f) return factor * u * u;
    if (u < 2.0f / 2.75f) {
        u -= 1.5f / 2.75f;
        return factor * u * u + 0.75f;
    }
    if (u < 2.5f / 2.75f) {
        u -= 2.25f / 2.75f;
        return factor * u * u + 0.9375f;
    }
    u -= 2.625f / 2.75f;
    return factor * u * u + 0.984375f;
}

}  // namespace

std::string_view rawValue(SlotEasing easing) {
    switch (easing) {
        case SlotEasing::linear: return "linear";
        case SlotEasing::easeIn: return "easeIn";
        case SlotEasing::easeOut: return "easeOut";
        case SlotEasing::easeInOut: return "easeInOut";
        case SlotEasing::cubicInOut: return "cubicInOut";
        case SlotEasing::expoInOut: return "expoInOut";
        case SlotEasing::logarithmic: return "logarithmic";
        case SlotEasing::exponential: return "exponential";
        case SlotEasing::bounce: return "bounce";
    }
    return "linear";
}

std::optional<SlotEasing> slotEasingFromRawValue(std::string_view raw) {
    for (SlotEasing easing : allSlotEasings)
        if (rawValue(easing) == raw) return easing;
    return std::nullopt;
}

float apply(SlotEasing easing, float t) {
    float x = t >= 0.0f ? t : 0.0f;  // NaN fails the comparison and counts as 0
    x = std::min(x, 1.0f);
    switch (easing) {
        case SlotEasing::linear: return x;
        case SlotEasing::easeIn: return x * x;
        case SlotEasing::easeOut: return 1.0f - (1.0f - x) * (1.0f - x);
        case SlotEasing::easeInOut: return x < 0.5f ? 2.0f * x * x : x * (4.0f - 2.0f * x) - 1.0f;
        case SlotEasing::cubicInOut: {
            if (x < 0.5f) return 4.0f * x * x * x;
            float c = 2.0f * x - 2.0f;
            return (x - 1.0f) * c * c + 1.0f;
        }
        case SlotEasing::expoInOut:
            if (x == 0.0f) return 0.0f;
            if (x == 1.0f) return 1.0f;
            if (x < 0.5f) return std::exp2(20.0f * x - 10.0f) / 2.0f;
            return (2.0f - std::exp2(10.0f - 20.0f * x)) / 2.0f;
        case SlotEasing::logarithmic: return std::log(2.71828f * x + 1.0f) / 1.31326f;
        case SlotEasing::exponential: return (std::exp(x) - 1.0f) / (2.71828f - 1.0f);
        case SlotEasing::bounce: return 1.0f - bounceOut(1.0f - x);
    }
    return x;
}

}  // namespace quillora
