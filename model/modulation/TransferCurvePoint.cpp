#include "model/modulation/TransferCurvePoint.h"

#include "platform/coding/Codable.h"

namespace quillora {

TransferCurvePoint TransferCurvePoint::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return TransferCurvePoint{container.decode<UUID>("id"), container.decode<double>("input"),
                              container.decode<double>("output")};
}

void TransferCurvePoint::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("input", input);
    container.encode("output", output);
}

}  // namespace quillora
