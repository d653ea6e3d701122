#include "model/parameters/ISFParamScale.h"

#include "platform/coding/Codable.h"

namespace quillora {

ISFParamScale ISFParamScale::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return ISFParamScale{container.decode<float>("min"), container.decode<float>("max")};
}

void ISFParamScale::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("min", min);
    container.encode("max", max);
}

}  // namespace quillora
