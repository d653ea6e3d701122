#include "model/modulation/SequencerStepValue.h"

#include "platform/coding/Codable.h"

namespace quillora {

SequencerStepValue::SequencerStepValue(float value, bool isActive, std::optional<TrigCondition> condition)
    : value_(value),
      isActive_(isActive),
      condition_(condition),
      renderValue_(value),
      renderIsActive_(isActive),
      renderHasCondition_(condition.has_value()),
      renderCondition_(condition) {}

SequencerStepValue::~SequencerStepValue() = default;

void SequencerStepValue::lockRender() const {
    while (renderLock_.test_and_set(std::memory_order_acquire)) {
    }
}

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

void SequencerStepValue::setCondition(std::optional<TrigCondition> condition) {
    objectWillChange.emit();
    condition_ = condition;
    lockRender();
    renderCondition_ = condition;
    renderHasCondition_.store(condition.has_value(), std::memory_order_relaxed);
    unlockRender();
}

void SequencerStepValue::setConditionLastFired(bool fired) {
    objectWillChange.emit();
    conditionLastFired_ = fired;
    renderConditionLastFired_.store(fired, std::memory_order_relaxed);
}

std::optional<TrigCondition> SequencerStepValue::renderCondition() const {
    if (!renderHasCondition()) return std::nullopt;
    lockRender();
    std::optional<TrigCondition> condition = renderCondition_;
    unlockRender();
    return condition;
}

std::shared_ptr<SequencerStepValue> SequencerStepValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    float value = 0;
    try {
        value = container.decode<float>("value");
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("SequencerStepValue", container, "Wrong type for SequencerValues",
                                          std::current_exception());
    }
    bool active = true;
    try {
        active = container.decodeIfPresent<bool>("is_active").value_or(true);
    } catch (const DecodingError&) {
    }
    std::optional<TrigCondition> condition;
    try {
        condition = container.decodeIfPresent<TrigCondition>("condition");
    } catch (const DecodingError&) {
    }
    return std::make_shared<SequencerStepValue>(value, active, condition);
}

void SequencerStepValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("value", value_);
    container.encode("is_active", isActive_);
    container.encodeIfPresent("condition", condition_);
}

}  // namespace quillora
