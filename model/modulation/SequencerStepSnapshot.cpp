#include "model/modulation/SequencerStepSnapshot.h"

#include "platform/coding/Codable.h"

namespace quillora {

SequencerStepSnapshot SequencerStepSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return SequencerStepSnapshot{container.decode<float>("value"), container.decode<bool>("isActive"),
                                 container.decodeIfPresent<TrigCondition>("condition")};
}

void SequencerStepSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("value", value);
    container.encode("isActive", isActive);
    container.encodeIfPresent("condition", condition);
}

}  // namespace quillora
