#include "model/parameters/MinMaxSnapshot.h"

#include "model/modulation/MinMaxValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"

namespace quillora {

MinMaxSnapshot MinMaxSnapshot::capture(MinMaxValue& shaper) {
    return MinMaxSnapshot{shaper.minValue(),
                          shaper.maxValue(),
                          shaper.tresholdMin(),
                          shaper.tresholdMax(),
                          shaper.offset(),
                          shaper.smoothingActive(),
                          shaper.smoothRise().inputValue(),
                          shaper.smoothFall().inputValue()};
}

void MinMaxSnapshot::apply(MinMaxValue& shaper) const {
    shaper.setMinValue(minValue);
    shaper.setMaxValue(maxValue);
    shaper.setTresholdMin(tresholdMin);
    shaper.setTresholdMax(tresholdMax);
    shaper.setOffset(offset);
    shaper.setSmoothingActive(smoothingActive);
    shaper.smoothRise().setInputValue(smoothRise);
    shaper.smoothFall().setInputValue(smoothFall);
}

MinMaxSnapshot MinMaxSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    MinMaxSnapshot snapshot;
    snapshot.minValue = container.decode<float>("minValue");
    snapshot.maxValue = container.decode<float>("maxValue");
    snapshot.tresholdMin = container.decode<float>("tresholdMin");
    snapshot.tresholdMax = container.decode<float>("tresholdMax");
    snapshot.offset = container.decode<float>("offset");
    snapshot.smoothingActive = container.decode<bool>("smoothingActive");
    snapshot.smoothRise = container.decode<float>("smoothRise");
    snapshot.smoothFall = container.decode<float>("smoothFall");
    return snapshot;
}

void MinMaxSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("minValue", minValue);
    container.encode("maxValue", maxValue);
    container.encode("tresholdMin", tresholdMin);
    container.encode("tresholdMax", tresholdMax);
    container.encode("offset", offset);
    container.encode("smoothingActive", smoothingActive);
    container.encode("smoothRise", smoothRise);
    container.encode("smoothFall", smoothFall);
}

}  // namespace quillora
