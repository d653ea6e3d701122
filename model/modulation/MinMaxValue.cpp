#include "model/modulation/MinMaxValue.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "model/global/RenderMutex.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora {
namespace {

constexpr double frameStep = 1.0 / 60.0;
constexpr double uiInterval = 1.0 / 30.0;

// fmod(x, 1) without the library call: x − trunc(x) is exact for every float, and copying the
// sign gives −0 for whole negative numbers as fmod does, so the result is the same to the bit.
float wrap(float x) { return std::copysign(x - std::trunc(x), x); }
float clamp01(float x) { return x < 0 ? 0.0f : (x > 1 ? 1.0f : x); }

// The setting's value in its range at this moment, from its render side.
float rangedRenderValue(FloatValueSimple& setting, double now) {
    float normalized = setting.renderValue(now);
    float minimum = setting.threadRangeMin();
    return minimum + (setting.threadRangeMax() - minimum) * normalized;
}

}  // namespace

std::shared_ptr<MinMaxValue> MinMaxValue::create() { return std::make_shared<MinMaxValue>(Token{}); }

MinMaxValue::MinMaxValue(Token)
    : integrateRate_(FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{0, 8}, 0.03125f)),
      integrateDrift_(FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{0, 1}, 0)),
      smoothRise_(FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0, 500}, 0.08f)),
      smoothFall_(FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0, 500}, 0.08f)) {}

void MinMaxValue::postThreadWrite(bool rerun, void (*write)(MinMaxValue&, float), float value) {
    renderQueue().async([weak = weak_from_this(), rerun, write, value] {
        auto self = weak.lock();
        if (!self) return;
        // The pipeline must not run twice at once: the frame runs it under the same lock.
        std::lock_guard lock(renderMutex());
        write(*self, value);
        if (rerun) self->runPipeline();
    });
}

void MinMaxValue::setMinValue(float value) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadMin_ = v; }, value);
    objectWillChange.emit();
    minValue_ = value;
}

void MinMaxValue::setMaxValue(float value) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadMax_ = v; }, value);
    objectWillChange.emit();
    maxValue_ = value;
}

void MinMaxValue::setTresholdMin(float value) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadTresholdMin_ = v; }, value);
    objectWillChange.emit();
    tresholdMin_ = value;
}

void MinMaxValue::setTresholdMax(float value) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadTresholdMax_ = v; }, value);
    objectWillChange.emit();
    tresholdMax_ = value;
}

void MinMaxValue::setOffset(float value) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadOffset_ = v; }, value);
    objectWillChange.emit();
    offset_ = value;
}

void MinMaxValue::setInvertValue(bool invert) {
    postThreadWrite(true, [](MinMaxValue& self, float v) { self.threadInvertValue_ = v != 0; }, invert ? 1.0f : 0.0f);
    objectWillChange.emit();
    invertValue_ = invert;
}

void MinMaxValue::setSmoothingActive(bool active) {
    postThreadWrite(false, [](MinMaxValue& self, float v) { self.threadSmoothingActive_ = v != 0; },
                    active ? 1.0f : 0.0f);
    objectWillChange.emit();
    smoothingActive_ = active;
}

void MinMaxValue::setSmoothWrap(bool wrapAround) {
    postThreadWrite(false, [](MinMaxValue& self, float v) { self.threadSmoothWrap_ = v != 0; },
                    wrapAround ? 1.0f : 0.0f);
    objectWillChange.emit();
    smoothWrap_ = wrapAround;
}

void MinMaxValue::setSmoothPostThreshold(bool post) {
    postThreadWrite(false, [](MinMaxValue& self, float v) { self.threadSmoothPostThreshold_ = v != 0; },
                    post ? 1.0f : 0.0f);
    objectWillChange.emit();
    smoothPostThreshold_ = post;
}

void MinMaxValue::setIntegrateActive(bool active) {
    postThreadWrite(
        false,
        [](MinMaxValue& self, float v) {
            self.threadIntegrateActive_ = v != 0;
            self.lastIntegrateTime_ = 0;
        },
        active ? 1.0f : 0.0f);
    objectWillChange.emit();
    integrateActive_ = active;
}

void MinMaxValue::setIntegrateShape(LFOType shape) {
    postThreadWrite(
        false, [](MinMaxValue& self, float v) { self.threadIntegrateShape_ = static_cast<LFOType>(static_cast<int>(v)); },
        static_cast<float>(shape));
    objectWillChange.emit();
    integrateShape_ = shape;
}

[[gnu::always_inline]] inline void MinMaxValue::publishOutput(float output) {
    outputValue_.store(output, std::memory_order_relaxed);
    if (observerCount() <= 0 || !(std::fabs(output - readOutputValue()) > 0.001f)) return;
    postOutputToInterface(output);
}

// Inlined into apply, which runs it for every mapped value whose input moved, and into the
// thread writes that rerun it. Answers the output as published, so that apply need not read
// back what was just stored (the read would wait for the store).
[[gnu::always_inline]] inline float MinMaxValue::runPipeline() {
    double now = 0;
    double dt = frameStep;
    if (threadSmoothingActive_) {
        now = RenderClock::now();
        double raw = lastUpdateTime_ > 0 ? now - lastUpdateTime_ : frameStep;
        lastUpdateTime_ = now;
        dt = std::clamp(raw, 0.0, frameStep);
    } else {
        lastUpdateTime_ = 0;
    }

    float v = inputValue_;
    if (!threadSmoothingActive_ || threadSmoothPostThreshold_)
        smoothedInput_ = v;
    else
        v = smoothedInput_ = smoothStep(smoothedInput_, inputValue_, dt, now);

    if (threadInvertValue_ && !threadIntegrateActive_) v = 1 - v;

    float window = clamp01((v - threadTresholdMin_) / (threadTresholdMax_ - threadTresholdMin_ + 0.0000001f));
    tresholdOutput_.store(window, std::memory_order_relaxed);

    float result;
    if (!threadIntegrateActive_) {
        float m = clamp01(threadMin_ + (threadMax_ - threadMin_) * window) + threadOffset_;
        result = m == 1 ? m : wrap(m);
    } else {
        float shaped = shape(integrate(window));
        if (threadInvertValue_) shaped = 1 - shaped;
        result = clamp01(threadMin_ + (threadMax_ - threadMin_) * shaped);
    }

    float output;
    if (threadSmoothingActive_ && threadSmoothPostThreshold_) {
        smoothedOutput_ = smoothStep(smoothedOutput_, result, dt, now);
        postThresholdSettled_ = std::fabs(smoothedOutput_ - result) < 0.0005f;
        if (postThresholdSettled_) smoothedOutput_ = result;
        output = smoothedOutput_;
    } else {
        smoothedOutput_ = result;
        postThresholdSettled_ = true;
        output = result;
    }
    hasRendered_ = true;
    // An equal output (0 against −0 included) leaves the published one in place.
    float published = outputValue();
    if (output == published) return published;
    publishOutput(output);
    return output;
}

float MinMaxValue::apply(float input) {
    bool settled = threadSmoothingActive_ && threadSmoothPostThreshold_ ? postThresholdSettled_ : true;
    if (input == smoothedInput_ && input == inputValue_ && settled && hasRendered_ && !threadIntegrateActive_)
        return outputValue();
    inputValue_ = input;
    return runPipeline();
}

void MinMaxValue::addObserver() {
    if (observerCount_.fetch_add(1, std::memory_order_relaxed) == 0)
        readOutputValue_.store(outputValue(), std::memory_order_relaxed);
}

void MinMaxValue::removeObserver() { observerCount_.fetch_sub(1, std::memory_order_relaxed); }

void MinMaxValue::postOutputToInterface(float output) {
    double now = RenderClock::now();
    if (now - lastUIUpdateTime_.load(std::memory_order_relaxed) >= uiInterval) {
        lastUIUpdateTime_.store(now, std::memory_order_relaxed);
        hasPendingUIUpdate_.store(false, std::memory_order_relaxed);
        MainQueue::async([weak = weak_from_this(), output] {
            if (auto self = weak.lock()) self->readOutputValue_.store(output, std::memory_order_relaxed);
        });
    } else if (!hasPendingUIUpdate_.exchange(true, std::memory_order_relaxed)) {
        MainQueue::after(uiInterval, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            self->hasPendingUIUpdate_.store(false, std::memory_order_relaxed);
            self->lastUIUpdateTime_.store(RenderClock::now(), std::memory_order_relaxed);
            self->readOutputValue_.store(self->outputValue(), std::memory_order_relaxed);
        });
    }
}

float MinMaxValue::smoothStep(float current, float target, double dt, double now) {
    float rise = rangedRenderValue(*smoothRise_, now);
    float fall = rangedRenderValue(*smoothFall_, now);
    auto factor = [dt](float timeConstant) {
        // A time constant of 0 jumps to the target (also when no time passed).
        return timeConstant > 0 ? static_cast<float>(std::exp(-dt * 1000.0 / timeConstant)) : 0.0f;
    };
    if (!threadSmoothWrap_) {
        float k = factor(current < target ? rise : fall);
        return current * k + (1 - k) * target;
    }
    float d = target - current;
    if (d > 0.5f) d -= 1;
    if (d < -0.5f) d += 1;
    float k = factor(d > 0 ? rise : fall);
    float next = current + (1 - k) * d;
    if (next >= 1) next -= 1;
    if (next < 0) next += 1;
    return next;
}

float MinMaxValue::integrate(float window) {
    double now = RenderClock::now();
    double dt = 0;
    if (lastIntegrateTime_ > 0 && now - lastIntegrateTime_ > 0) dt = std::min(now - lastIntegrateTime_, 0.1);
    lastIntegrateTime_ = now;
    float rate = rangedRenderValue(*integrateRate_, now);
    float drift = rangedRenderValue(*integrateDrift_, now);
    integratedPhase_ = wrap(integratedPhase_ + (drift + window * rate) *
                                                  integrateTimeScale.load(std::memory_order_relaxed) *
                                                  static_cast<float>(dt));
    return integratedPhase_;
}

float MinMaxValue::shape(float phase) {
    float q = wrap(phase + threadOffset_);
    if (q < 0) q += 1;
    if (threadIntegrateShape_ != LFOType::sampleHold) return lfoWaveform(threadIntegrateShape_, q);
    float r = wrap(4 * q);
    if (r < 0.5f && integrateSampledCurrent_) {
        integrateSampledCurrent_ = false;
    } else if (r >= 0.5f && !integrateSampledCurrent_) {
        integrateSampledCurrent_ = true;
        integrateHeldValue_ = integrateRolls_.nextUnitRandom(id.firstEightBytes());
    }
    return integrateHeldValue_;
}

float MinMaxValue::mapValue(float input) const {
    float v = threadInvertValue_ ? 1 - input : input;
    float window = clamp01((v - threadTresholdMin_) / (threadTresholdMax_ - threadTresholdMin_ + 0.0000001f));
    float m = clamp01(threadMin_ + (threadMax_ - threadMin_) * window) + threadOffset_;
    return m == 1 ? m : wrap(m);
}

float MinMaxValue::thresholdReadout() const {
    return clamp01(tresholdMin_ + (tresholdMax_ - tresholdMin_) * tresholdOutput_.load(std::memory_order_relaxed));
}

void MinMaxValue::copySettings(const MinMaxValue& other) {
    setMinValue(other.minValue_);
    setMaxValue(other.maxValue_);
    setTresholdMin(other.tresholdMin_);
    setTresholdMax(other.tresholdMax_);
    setOffset(other.offset_);
    setInvertValue(other.invertValue_);
    setSmoothingActive(other.smoothingActive_);
    setSmoothWrap(other.smoothWrap_);
    setSmoothPostThreshold(other.smoothPostThreshold_);
    smoothRise_->setInputValue(other.smoothRise_->inputValue());
    smoothFall_->setInputValue(other.smoothFall_->inputValue());
    integrateRate_->setInputValue(other.integrateRate_->inputValue());
    integrateDrift_->setInputValue(other.integrateDrift_->inputValue());
    setIntegrateActive(other.integrateActive_);
    setIntegrateShape(other.integrateShape_);
}

void MinMaxValue::setIntegrateRateMaximum(float maximum) {
    FloatValueSimple::Range current = integrateRate_->range();
    if (current.second == maximum) return;
    float value = current.first + (current.second - current.first) * integrateRate_->inputValue();
    integrateRate_->setCustomRange(FloatValueSimple::Range{0, maximum});
    integrateRate_->setInputValue(maximum > 0 ? std::min(value / maximum, 1.0f) : 0.0f);
}

std::shared_ptr<MinMaxValue> MinMaxValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = create();
    try {
        if (auto id = container.decodeIfPresent<UUID>("id")) value->id = *id;
        value->minValue_ = value->threadMin_ = container.decodeIfPresent<float>("min_value").value_or(0);
        value->maxValue_ = value->threadMax_ = container.decodeIfPresent<float>("max_value").value_or(1);
        value->tresholdMin_ = value->threadTresholdMin_ = container.decodeIfPresent<float>("treshold_min").value_or(0);
        value->tresholdMax_ = value->threadTresholdMax_ = container.decodeIfPresent<float>("treshold_max").value_or(1);
        value->invertValue_ = value->threadInvertValue_ = container.decodeIfPresent<bool>("invert_value").value_or(false);
        value->offset_ = value->threadOffset_ = container.decodeIfPresent<float>("offset").value_or(0);
        value->smoothingActive_ = value->threadSmoothingActive_ =
            container.decodeIfPresent<bool>("smoothing_active").value_or(false);
        value->smoothWrap_ = value->threadSmoothWrap_ = container.decodeIfPresent<bool>("smooth_wrap").value_or(false);
        value->smoothPostThreshold_ = value->threadSmoothPostThreshold_ =
            container.decodeIfPresent<bool>("smooth_post_threshold").value_or(false);
        value->integrateActive_ = value->threadIntegrateActive_ =
            container.decodeIfPresent<bool>("integrate_active").value_or(false);
        value->integrateShape_ = value->threadIntegrateShape_ =
            container.decodeIfPresent<LFOType>("integrate_shape").value_or(LFOType::ramp);
        float rise = container.decodeIfPresent<float>("smooth_rise").value_or(40);
        float fall = container.decodeIfPresent<float>("smooth_fall").value_or(40);
        value->smoothRise_->resetValue(std::clamp(rise, 0.0f, 500.0f) / 500);
        value->smoothFall_->resetValue(std::clamp(fall, 0.0f, 500.0f) / 500);
        float rate = container.decodeIfPresent<float>("integrate_rate").value_or(0.25f);
        value->integrateRate_->resetValue(rate <= 0 ? 0.0f : std::min(rate, 8.0f) * 0.125f);
        float drift = container.decodeIfPresent<float>("integrate_drift").value_or(0);
        value->integrateDrift_->resetValue(std::clamp(drift, 0.0f, 1.0f));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("MinMaxValue", container, "Wrong type for MINMAX", std::current_exception());
    }
    return value;
}

void MinMaxValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    auto ranged = [](const FloatValueSimple& setting) {
        auto [minimum, maximum] = setting.range();
        return minimum + (maximum - minimum) * setting.inputValue();
    };
    container.encode("min_value", minValue_);
    container.encode("max_value", maxValue_);
    container.encode("treshold_min", tresholdMin_);
    container.encode("treshold_max", tresholdMax_);
    container.encode("invert_value", invertValue_);
    container.encode("smoothing_active", smoothingActive_);
    container.encode("smooth_wrap", smoothWrap_);
    container.encode("smooth_post_threshold", smoothPostThreshold_);
    container.encode("smooth_rise", ranged(*smoothRise_));
    container.encode("smooth_fall", ranged(*smoothFall_));
    container.encode("integrate_active", integrateActive_);
    container.encode("integrate_rate", ranged(*integrateRate_));
    container.encode("integrate_drift", ranged(*integrateDrift_));
    container.encode("integrate_shape", integrateShape_);
    container.encode("offset", offset_);
    container.encode("id", id);
}

}  // namespace quillora
