#pragma once

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The range of a shader input that a normalised value stands for: min + (max − min) × v.
struct ISFParamScale {
    float min = 0;
    float max = 1;

    // Keys "min" and "max", both required.
    static ISFParamScale decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const ISFParamScale&, const ISFParamScale&) = default;
};

}  // namespace quillora
