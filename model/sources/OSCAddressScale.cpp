#include "model/sources/OSCAddressScale.h"

#include <cmath>

#include "platform/coding/Codable.h"

namespace quillora {

OSCAddressScale OSCAddressScale::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return OSCAddressScale{container.decode<float>("inputMin"), container.decode<float>("inputMax"),
                           container.decode<float>("smoothingMs")};
}

bool OSCAddressScale::isFinite() const {
    return std::isfinite(inputMin) && std::isfinite(inputMax) && std::isfinite(smoothingMs);
}

void OSCAddressScale::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("inputMin", inputMin);
    container.encode("inputMax", inputMax);
    container.encode("smoothingMs", smoothingMs);
}

}  // namespace quillora
