#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "model/modulation/LFOType.h"
#include "model/modulation/TimeMultiplier.h"
#include "model/modulation/TimeSource.h"
#include "model/parameters/ParameterSourceData.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class MappableParameter;

// A ready-made mapping kept in a Quick Map wheel slot: the source, the shaper's range and
// smoothing, and the LFO's shape when the parameter had one.
struct RadialSlotMapping {
    ParameterSourceData sourceData;
    float scaleMin = 0;
    float scaleMax = 1;
    bool scaleInvert = false;
    bool scaleSmoothingActive = false;
    float scaleSmoothRise = 0.08f;
    float scaleSmoothFall = 0.08f;
    float scaleOffset = 0;
    std::optional<LFOType> lfoType;
    std::optional<TimeMultiplier> lfoMultiplier;
    std::optional<TimeSource> lfoTimeSource;
    std::optional<float> lfoPhaseOffset;
    bool openMappingOnSelect = false;

    // With the default range and smoothing and no LFO.
    explicit RadialSlotMapping(ParameterSourceData source) : sourceData(std::move(source)) {}

    // The parameter's mapping, shaper settings and LFO shape; none when it is not mapped.
    static std::optional<RadialSlotMapping> capture(const MappableParameter& parameter);

    // The kind's short label, then the channel counted from 1 when it is 1 or more.
    std::string sourceLabel() const;
    // "1/4 | SINE" for an LFO slot with shape and rate; none otherwise.
    std::optional<std::string> lfoLabel() const;

    // Compares the source (identifier included), range, invert, LFO type and rate only.
    friend bool operator==(const RadialSlotMapping& a, const RadialSlotMapping& b);
    size_t hash() const;

    // The four LFO keys are optional; every other key is required.
    static RadialSlotMapping decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
