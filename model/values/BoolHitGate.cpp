#include "model/values/BoolHitGate.h"

#include <cmath>

#include "model/modulation/SplitMix64.h"
#include "platform/coding/Codable.h"

namespace quillora {

bool BoolHitGate::isOpen() const { return (chance >= 1 || std::isnan(chance)) && every < 2; }

bool BoolHitGate::passes(int64_t hitNumber, uint64_t seed, int64_t every, int64_t offset, float chance) {
    if (every >= 2 && hitNumber % every != offset % every) return false;
    // Only the open test lets a chance that is not a number through; a draw never passes one.
    if (chance >= 1) return true;
    float u = SplitMix64::unitFloat(seed, static_cast<uint64_t>(hitNumber) + 1);
    return chance > u;
}

BoolHitGate BoolHitGate::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return BoolHitGate{container.decode<float>("chance"), container.decode<int64_t>("every"),
                       container.decode<int64_t>("offset")};
}

void BoolHitGate::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("chance", chance);
    container.encode("every", every);
    container.encode("offset", offset);
}

}  // namespace quillora
