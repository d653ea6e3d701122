#pragma once

#include "platform/coding/CodingFwd.h"

namespace quillora {

// How one Art-Net channel is read: smoothed with a time constant, and paired with the next
// channel into a 16-bit value.
struct ArtNetChannelScale {
    float smoothingMs = 0;  // 0 or less: no smoothing
    bool is16Bit = false;

    // "smoothingMs" and "is16Bit", both required.
    static ArtNetChannelScale decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const ArtNetChannelScale&, const ArtNetChannelScale&) = default;
};

}  // namespace quillora
