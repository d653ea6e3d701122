#pragma once

#include <string>
#include <vector>

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ADSREnvelope;

// The four stage positions of an envelope, normalised inside whatever range each stage has,
// with a name and an icon.
struct ADSRPreset {
    UUID id = UUID::random();
    std::string name;
    std::string icon;
    float attackNorm = 0;
    float decayNorm = 0;
    float sustainNorm = 0;
    float releaseNorm = 0;

    // Pluck, Stab, Punch, Organ, Pad, Swell, Gate, Bow; ids are fresh in every run.
    static const std::vector<ADSRPreset>& builtIn();

    // Writes the four norms into the stages' inputs (thread copies through the render queue).
    void apply(ADSREnvelope& envelope) const;

    // All seven keys required.
    static ADSRPreset decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const ADSRPreset&, const ADSRPreset&) = default;
};

}  // namespace quillora
