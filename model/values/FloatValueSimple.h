#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "model/values/FloatValueRenderer.h"
#include "model/values/FloatValueType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// A plain float setting (envelope times, modulator and shaper settings, object placement): kept
// normalised, shown in its type's unit or mapped into a custom range, optionally smoothed on the
// render thread with separate rise and fall times. It cannot be mapped. The interface sets it
// on the main thread; each change reaches the render side through the render queue, and the
// render thread reads only the thread copies.
class FloatValueSimple : public ObservableObject, public std::enable_shared_from_this<FloatValueSimple> {
    struct Token {};

    // Render side first, in the first cache line after the bases: the thread copies and the
    // smoothing state a render read touches.
    alignas(64) std::atomic<float> threadInputValue_;
    std::atomic<float> threadRangeMin_;
    std::atomic<float> threadRangeMax_;
    std::atomic<bool> threadSmoothingActive_{false};
    std::atomic<float> threadSmoothRise_;
    std::atomic<float> threadSmoothFall_;
    std::atomic<float> renderedValue_;
    std::atomic<float> smoothedValue_;
    double lastUpdateTime_ = 0;
    double lastUIUpdateTime_ = 0;

public:
    using Range = std::pair<float, float>;  // (min, max)
    using Formatter = std::function<std::string(float normalized)>;

    static std::shared_ptr<FloatValueSimple> create(FloatValueType type, std::optional<Range> customRange, float input,
                                                    float smoothRise = 100, float smoothFall = 100);
    FloatValueSimple(Token, FloatValueType type, std::optional<Range> customRange, float input, float smoothRise,
                     float smoothFall);

    UUID id = UUID::random();
    std::optional<float> defaultValue;
    // Text of a normalised value; the default formatter refers to the setting weakly.
    Formatter valueFormatter;
    // Called with threadRangedInput whenever a render-side write changes the input or the range,
    // on the thread of that write, so that an owner can keep its own copy of the ranged value.
    // Set by the owner before anything else can reach the setting.
    std::function<void(float rangedInput)> onThreadRangedInputChange;

    // Observable settings: main thread. Each setter posts the thread copy, then stores and
    // announces.
    FloatValueType valueType() const { return valueType_; }
    void setValueType(FloatValueType type);
    const std::optional<Range>& customRange() const { return customRange_; }
    void setCustomRange(std::optional<Range> range);
    float inputValue() const { return inputValue_; }
    void setInputValue(float value);
    bool smoothingActive() const { return smoothingActive_; }
    void setSmoothingActive(bool active);
    float smoothRise() const { return smoothRise_; }
    void setSmoothRise(float milliseconds);
    float smoothFall() const { return smoothFall_; }
    void setSmoothFall(float milliseconds);

    // The custom range when set, else the type's fixed range.
    Range range() const;

    // x in range units; the input becomes (x − min) / (max − min), unclamped, 0 for an empty range.
    void setRangeValue(float x);
    // Sets input, rendered and smoothed values at once on the calling thread, without
    // announcing the input.
    void resetValue(float value);

    // Render thread: the normalised value at host media time t.
    float renderValue(double t);
    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }
    float smoothedValue() const { return smoothedValue_.load(std::memory_order_relaxed); }
    float threadInputValue() const { return threadInputValue_.load(std::memory_order_relaxed); }
    float threadRangeMin() const { return threadRangeMin_.load(std::memory_order_relaxed); }
    float threadRangeMax() const { return threadRangeMax_.load(std::memory_order_relaxed); }
    bool threadSmoothingActive() const { return threadSmoothingActive_.load(std::memory_order_relaxed); }
    // Render thread: threadRangeMin + (threadRangeMax − threadRangeMin) × threadInputValue.
    float threadRangedInput() const;

    FloatValueRenderer& manValRender() { return manValRender_; }

    std::string displayString() const;
    // The default formatter's rule for a normalised value.
    std::string formatValue(float normalized) const;

    static constexpr double uiUpdateInterval = 1.0 / 15.0;

    // Keys "id", "inputValue", "valueType", "customRangeMin"/"customRangeMax", "defaultValue",
    // "smoothingActive", "smoothRise", "smoothFall". "id" and "inputValue" are required.
    static std::shared_ptr<FloatValueSimple> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void installDefaultFormatter();
    void postToRenderSide(std::function<void(FloatValueSimple&)> write);
    void threadRangedInputChanged();

    // Interface side.
    FloatValueType valueType_;
    std::optional<Range> customRange_;
    float inputValue_;
    bool smoothingActive_ = false;
    float smoothRise_;
    float smoothFall_;
    FloatValueRenderer manValRender_;
};

template <>
struct Coding<FloatValueSimple> {
    static std::string typeName() { return "FloatValueSimple"; }
    static std::shared_ptr<FloatValueSimple> decode(const Decoder& decoder) { return FloatValueSimple::decode(decoder); }
    static void encode(Encoder& encoder, const FloatValueSimple& value) { value.encode(encoder); }
};

}  // namespace quillora
