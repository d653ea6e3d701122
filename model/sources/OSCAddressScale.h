#pragma once

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The input range and smoothing of one OSC address: raw inputMin reads as 0, inputMax as 1.
struct OSCAddressScale {
    float inputMin = 0;
    float inputMax = 1;
    float smoothingMs = 0;  // 0 or less: no smoothing

    // Keys "inputMin", "inputMax", "smoothingMs", all required.
    static OSCAddressScale decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    bool isFinite() const;

    friend bool operator==(const OSCAddressScale&, const OSCAddressScale&) = default;
};

}  // namespace quillora
