#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// One step of a step sequencer: its level, and whether it plays (an inactive step holds the
// level of the step before it). Setters write the render copies at once.
class SequencerStepValue : public ObservableObject {
public:
    explicit SequencerStepValue(float value = 0, bool isActive = true);
    ~SequencerStepValue() override;

    UUID id = UUID::random();

    float value() const { return value_; }
    void setValue(float value);
    bool isActive() const { return isActive_; }
    void setIsActive(bool active);

    float renderValue() const { return renderValue_.load(std::memory_order_relaxed); }
    bool renderIsActive() const { return renderIsActive_.load(std::memory_order_relaxed); }

    // The step's trigger condition as stored: kept and written back unchanged until trigger
    // conditions are evaluated (a step with a condition plays as one without).
    std::shared_ptr<const nlohmann::json> storedCondition;

    // "value" (required), "is_active" (missing or unreadable: true), "condition" (kept as is).
    static std::shared_ptr<SequencerStepValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    float value_;
    bool isActive_;
    std::atomic<float> renderValue_;
    std::atomic<bool> renderIsActive_;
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
