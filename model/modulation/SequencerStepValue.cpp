#include "model/modulation/SequencerStepValue.h"

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"

namespace quillora {

SequencerStepValue::SequencerStepValue(float value, bool isActive)
    : value_(value), isActive_(isActive), renderValue_(value), renderIsActive_(isActive) {}

SequencerStepValue::~SequencerStepValue() = default;

void SequencerStepValue::setValue(float value) {
    objectWillChange.emit();
    value_ = value;
    renderValue_.store(value, std::memory_order_relaxed);
}

void SequencerStepValue::setIsActive(bool active) {
    objectWillChange.emit();
    isActive_ = active;
    renderIsActive_.store(active, std::memory_order_relaxed);
}

std::shared_ptr<SequencerStepValue> SequencerStepValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    float value = container.decode<float>("value");
    bool active = true;
    try {
        active = container.decodeIfPresent<bool>("is_active").value_or(true);
    } catch (const DecodingError&) {
    }
    auto step = std::make_shared<SequencerStepValue>(value, active);
    if (auto condition = container.decodeIfPresent<nlohmann::json>("condition"))
        step->storedCondition = std::make_shared<const nlohmann::json>(std::move(*condition));
    return step;
}

void SequencerStepValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("value", value_);
    container.encode("is_active", isActive_);
    if (storedCondition) container.encode("condition", *storedCondition);
}

}  // namespace quillora
