#include "model/sources/ArtNetChannelScale.h"

#include "platform/coding/Codable.h"

namespace quillora {

ArtNetChannelScale ArtNetChannelScale::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return {container.decode<float>("smoothingMs"), container.decode<bool>("is16Bit")};
}

void ArtNetChannelScale::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("smoothingMs", smoothingMs);
    container.encode("is16Bit", is16Bit);
}

}  // namespace quillora
