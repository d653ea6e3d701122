#include "model/modulation/TransferCurvePoint.h"

#include <cmath>
#include <utility>

#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {

TransferCurvePoint TransferCurvePoint::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    TransferCurvePoint point{container.decode<UUID>("id"), container.decode<double>("input"),
                             container.decode<double>("output")};
    // Far-out points make the slope between two of them infinite, and the curve NaN.
    for (auto [key, coordinate] : {std::pair{"input", point.input}, std::pair{"output", point.output}})
        if (!(std::fabs(coordinate) <= limits::maximumTransferCurveCoordinate))
            throw DecodingError::dataCorruptedForKey(key, container, "Transfer curve coordinate out of range");
    return point;
}

void TransferCurvePoint::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("input", input);
    container.encode("output", output);
}

}  // namespace quillora
