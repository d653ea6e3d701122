#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "model/modulation/TrigCondition.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// One step of a step sequencer: its level, whether it plays (an inactive step holds the level
// of the step before it) and when it fires. Setters run on the main thread and write the render
// copies at once; the render thread reads only those.
class SequencerStepValue : public ObservableObject {
public:
    explicit SequencerStepValue(float value = 0, bool isActive = true,
                                std::optional<TrigCondition> condition = std::nullopt);
    ~SequencerStepValue() override;

    UUID id = UUID::random();

    float value() const { return value_; }
    void setValue(float value);
    bool isActive() const { return isActive_; }
    void setIsActive(bool active);
    const std::optional<TrigCondition>& condition() const { return condition_; }
    void setCondition(std::optional<TrigCondition> condition);
    // Whether the condition passed when the step was last sampled (shown by the interface).
    bool conditionLastFired() const { return conditionLastFired_; }
    void setConditionLastFired(bool fired);

    // Render copies.
    float renderValue() const { return renderValue_.load(std::memory_order_relaxed); }
    bool renderIsActive() const { return renderIsActive_.load(std::memory_order_relaxed); }
    bool renderConditionLastFired() const { return renderConditionLastFired_.load(std::memory_order_relaxed); }
    // The condition is larger than a word: it is replaced and read whole under a tiny lock.
    std::optional<TrigCondition> renderCondition() const;
    bool renderHasCondition() const { return renderHasCondition_.load(std::memory_order_relaxed); }

    // "value" (required: else "Wrong type for SequencerValues"), "is_active" (missing or
    // unreadable: true), "condition" (missing or unreadable: none).
    static std::shared_ptr<SequencerStepValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void lockRender() const;
    void unlockRender() const { renderLock_.clear(std::memory_order_release); }

    float value_;
    bool isActive_;
    std::optional<TrigCondition> condition_;
    bool conditionLastFired_ = true;

    std::atomic<float> renderValue_;
    std::atomic<bool> renderIsActive_;
    std::atomic<bool> renderConditionLastFired_{true};
    std::atomic<bool> renderHasCondition_;
    mutable std::atomic_flag renderLock_;
    std::optional<TrigCondition> renderCondition_;
};

template <>
struct Coding<SequencerStepValue> {
    static std::string typeName() { return "SequencerStepValue"; }
    static std::shared_ptr<SequencerStepValue> decode(const Decoder& decoder) {
        return SequencerStepValue::decode(decoder);
    }
    static void encode(Encoder& encoder, const SequencerStepValue& step) { step.encode(encoder); }
};

}  // namespace quillora
