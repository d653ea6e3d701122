#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "model/modulation/LFOType.h"
#include "model/sources/TransportPickSequence.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class FloatValueSimple;

// The shaper of a mapped value: cuts a window out of the input, stretches it onto an output
// range, adds an offset and wraps; optionally smooths before or after that, inverts, or drives
// a running phase by the input (integration). The interface edits the settings on the main
// thread; each edit reaches the thread copies through the render queue under the render
// mutex, and the render pass reads only the copies.
class MinMaxValue : public ObservableObject, public std::enable_shared_from_this<MinMaxValue> {
    struct Token {};

    // Thread copies and pipeline state first, in the first cache line after the bases: what
    // apply reads and writes without smoothing or integration. Render side, under the render
    // mutex.
    alignas(64) float threadMin_ = 0;
    float threadMax_ = 1;
    float threadTresholdMin_ = 0;
    float threadTresholdMax_ = 1;
    float threadOffset_ = 0;
    float inputValue_ = 0;
    std::atomic<float> outputValue_{0};
    std::atomic<float> tresholdOutput_{0};
    float smoothedInput_ = 0;
    float smoothedOutput_ = 0;
    std::atomic<int> observerCount_{0};
    bool threadInvertValue_ = false;
    bool threadSmoothingActive_ = false;
    bool threadSmoothWrap_ = false;
    bool threadSmoothPostThreshold_ = false;
    bool threadIntegrateActive_ = false;
    LFOType threadIntegrateShape_ = LFOType::ramp;
    bool postThresholdSettled_ = true;
    bool hasRendered_ = false;
    double lastUpdateTime_ = 0;

public:
    static std::shared_ptr<MinMaxValue> create();
    explicit MinMaxValue(Token);

    UUID id = UUID::random();

    // Settings (main thread): each setter posts its thread copy, then stores and announces.
    float minValue() const { return minValue_; }
    void setMinValue(float value);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float value);
    float tresholdMin() const { return tresholdMin_; }
    void setTresholdMin(float value);
    float tresholdMax() const { return tresholdMax_; }
    void setTresholdMax(float value);
    float offset() const { return offset_; }
    void setOffset(float value);
    bool invertValue() const { return invertValue_; }
    void setInvertValue(bool invert);
    bool smoothingActive() const { return smoothingActive_; }
    void setSmoothingActive(bool active);
    bool smoothWrap() const { return smoothWrap_; }
    void setSmoothWrap(bool wrap);
    bool smoothPostThreshold() const { return smoothPostThreshold_; }
    void setSmoothPostThreshold(bool post);
    bool integrateActive() const { return integrateActive_; }
    void setIntegrateActive(bool active);
    LFOType integrateShape() const { return integrateShape_; }
    void setIntegrateShape(LFOType shape);

    FloatValueSimple& smoothRise() { return *smoothRise_; }
    FloatValueSimple& smoothFall() { return *smoothFall_; }
    FloatValueSimple& integrateRate() { return *integrateRate_; }
    FloatValueSimple& integrateDrift() { return *integrateDrift_; }

    // Set by the owner (the video renderer in its real-time mode).
    std::atomic<float> integrateTimeScale{1};
    std::string integrateRateLabel = "Cycles / s";

    // Render thread: the shaped output for the input.
    float apply(float input);
    // A hint for loops over many values: starts fetching what apply reads. Always inlined, or
    // the compiler drops the call as one without effects.
    [[gnu::always_inline]] void prefetchForFrame() const { __builtin_prefetch(&threadMin_); }
    // The basic mapping (invert, window, range, offset, wrap) from the thread copies, without
    // smoothing, integration or any state.
    float mapValue(float input) const;
    // The current input clipped to the published window.
    float thresholdReadout() const;
    float outputValue() const { return outputValue_.load(std::memory_order_relaxed); }
    // The output as the interface sees it, at most about 30 times a second while a view shows
    // the shaper: views raise the count when they appear and lower it when they go. With
    // thousands of mapped values a frame posts nothing for shapers no view shows.
    float readOutputValue() const { return readOutputValue_.load(std::memory_order_relaxed); }
    int observerCount() const { return observerCount_.load(std::memory_order_relaxed); }
    // Main thread; the first observer also takes the current output at once.
    void addObserver();
    void removeObserver();

    // Copies every setting but the owner's time scale and rate label, through the setters.
    void copySettings(const MinMaxValue& other);
    // Keeps the rate's value and moves its range to 0…maximum.
    void setIntegrateRateMaximum(float maximum);

    // All keys optional; failures other than opening the object are "Wrong type for MINMAX".
    static std::shared_ptr<MinMaxValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void postThreadWrite(bool rerun, void (*write)(MinMaxValue&, float), float value);
    // Both defined inline in the source, where alone they are called.
    inline float runPipeline();
    float smoothStep(float current, float target, double dt, double now);
    float integrate(float window);
    float shape(float phase);
    inline void publishOutput(float output);
    // The part of a publish only a shown shaper reaches, kept out of the frame's path.
    void postOutputToInterface(float output);

    // Render side used only while smoothing, integrating or observed.
    bool integrateSampledCurrent_ = false;
    float integrateHeldValue_ = 0;
    TransportPickSequence integrateRolls_;
    float integratedPhase_ = 0;
    double lastIntegrateTime_ = 0;

    std::atomic<float> readOutputValue_{0};
    std::atomic<double> lastUIUpdateTime_{0};
    std::atomic<bool> hasPendingUIUpdate_{false};

    // Interface side.
    float minValue_ = 0;
    float maxValue_ = 1;
    float tresholdMin_ = 0;
    float tresholdMax_ = 1;
    float offset_ = 0;
    bool invertValue_ = false;
    bool smoothingActive_ = false;
    bool smoothWrap_ = false;
    bool smoothPostThreshold_ = false;
    bool integrateActive_ = false;
    LFOType integrateShape_ = LFOType::ramp;

    std::shared_ptr<FloatValueSimple> integrateRate_;
    std::shared_ptr<FloatValueSimple> integrateDrift_;
    std::shared_ptr<FloatValueSimple> smoothRise_;
    std::shared_ptr<FloatValueSimple> smoothFall_;
};

template <>
struct Coding<MinMaxValue> {
    static std::string typeName() { return "MinMaxValue"; }
    static std::shared_ptr<MinMaxValue> decode(const Decoder& decoder) { return MinMaxValue::decode(decoder); }
    static void encode(Encoder& encoder, const MinMaxValue& value) { value.encode(encoder); }
};

}  // namespace quillora
