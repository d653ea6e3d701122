#pragma once

#include "platform/coding/CodingFwd.h"

namespace quillora {

class MinMaxValue;

// The user settings of a value's range shaper that parameter snapshots keep: output range,
// input thresholds, offset and rise/fall smoothing. Inversion, wrap, post-threshold smoothing
// and integration are not part of it.
struct MinMaxSnapshot {
    float minValue = 0;
    float maxValue = 1;
    float tresholdMin = 0;
    float tresholdMax = 1;
    float offset = 0;
    bool smoothingActive = false;
    float smoothRise = 0;
    float smoothFall = 0;

    static MinMaxSnapshot capture(MinMaxValue& shaper);
    // Through the shaper's setters, in field order, as stored (no clamping or reordering).
    void apply(MinMaxValue& shaper) const;

    // All eight keys are written and required.
    static MinMaxSnapshot decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const MinMaxSnapshot&, const MinMaxSnapshot&) = default;
};

}  // namespace quillora
