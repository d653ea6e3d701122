#pragma once

#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// One control point of a transfer curve: maps an input to an output.
struct TransferCurvePoint {
    UUID id = UUID::random();
    double input = 0;
    double output = 0;

    // Keys "id", "input", "output", all required; a coordinate beyond
    // limits::maximumTransferCurveCoordinate either way is refused.
    static TransferCurvePoint decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const TransferCurvePoint&, const TransferCurvePoint&) = default;
};

}  // namespace quillora
