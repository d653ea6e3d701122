#include "model/modulation/LFOSlave.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "model/modulation/LegacyCodingKey.h"
#include "model/modulation/SplitMix64.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

// fmod(x, 1) without the library call: x − trunc(x) is exact for every float, and copying the
// sign gives −0 for whole negative numbers as fmod does, so the result is the same to the bit.
float wrap(float x) { return std::copysign(x - std::trunc(x), x); }

uint32_t freshSeed() {
    static thread_local std::random_device device;
    return device();
}

std::shared_ptr<FloatValueSimple> makePhaseOffset(float input) {
    return FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{-1, 1}, input);
}

}  // namespace

std::shared_ptr<LFOSlave> LFOSlave::create(LFOType type) {
    auto lfo = std::make_shared<LFOSlave>(Token{}, type);
    lfo->watchPhaseOffset();
    return lfo;
}

LFOSlave::LFOSlave(Token, LFOType type)
    : renderType_(type),
      randomSeed_(freshSeed()),
      phaseOffset_(makePhaseOffset(0.5f)),
      triggerSource_(FloatValue::create(0.5f)),
      type_(type) {}

LFOSlave::~LFOSlave() = default;

void LFOSlave::watchPhaseOffset() {
    renderPhaseOffset_.store(phaseOffset_->threadRangedInput(), std::memory_order_relaxed);
    phaseOffset_->onThreadRangedInputChange = [weak = weak_from_this()](float offset) {
        if (auto self = weak.lock()) self->renderPhaseOffset_.store(offset, std::memory_order_relaxed);
    };
}

void LFOSlave::setType(LFOType type) {
    objectWillChange.emit();
    type_ = type;
    renderType_.store(type, std::memory_order_relaxed);
}

void LFOSlave::setTimeSource(TimeSource source) {
    objectWillChange.emit();
    timeSource_ = source;
    timeWrapper_.store(TimeWrapper{timeSource_, multiplier_}, std::memory_order_relaxed);
}

void LFOSlave::setMultiplier(TimeMultiplier multiplier) {
    objectWillChange.emit();
    multiplier_ = multiplier;
    timeWrapper_.store(TimeWrapper{timeSource_, multiplier_}, std::memory_order_relaxed);
}

void LFOSlave::setClockMode(LFOClockMode mode) {
    objectWillChange.emit();
    clockMode_ = mode;
    renderClockMode_.store(mode, std::memory_order_relaxed);
}

void LFOSlave::setFreeSpeed(float speed) {
    objectWillChange.emit();
    freeSpeed_ = speed;
    renderFreeSpeed_.store(speed, std::memory_order_relaxed);
}

void LFOSlave::setTriggerThreshold(float threshold) {
    objectWillChange.emit();
    triggerThreshold_.store(threshold, std::memory_order_relaxed);
}

void LFOSlave::setTriggerStepSize(TriggerStepSize size) {
    objectWillChange.emit();
    triggerStepSize_.store(size, std::memory_order_relaxed);
}

void LFOSlave::setTriggerSmoothing(float smoothing) {
    objectWillChange.emit();
    triggerSmoothing_.store(smoothing, std::memory_order_relaxed);
}

float LFOSlave::random(int64_t n) const { return SplitMix64::unitFloat(randomSeed_, static_cast<uint64_t>(n)); }

inline void LFOSlave::checkTransportRestart() {
    if (!transportWatch_.noteRestart()) return;
    freePhase_ = 0;
    lastFreeTime_ = 0;
    triggerStepCount_ = 0;
    triggerTargetPhase_ = 0;
    triggerCurrentPhase_ = 0;
    triggerFired_ = false;
    sampledCurrent_ = false;
    sampleIndex_ = 1;
    renderedValue_ = random(1);
}

void LFOSlave::updateTrigger(Track* track, Project* project, Chain* chain) {
    checkTransportRestart();
    if (renderClockMode() != LFOClockMode::triggered) return;
    triggerSource_->updateForFrame(track, project, chain);
    float v = triggerSource_->renderedValue();
    float threshold = triggerThreshold();
    if (v > threshold && lastTriggerValue_ <= threshold) {
        ++triggerStepCount_;
        triggerTargetPhase_ = wrap(triggerTargetPhase_ + step(triggerStepSize()));
        if (triggerSmoothing() <= 0.001f) triggerCurrentPhase_ = triggerTargetPhase_;
        triggerFired_ = true;
    }
    lastTriggerValue_ = v;
}

float LFOSlave::evaluate(float t) {
    checkTransportRestart();
    float phase = 0;
    switch (renderClockMode()) {
        case LFOClockMode::synced: phase = wrap(t * factor(timeWrapper().multiplier)); break;
        case LFOClockMode::free: {
            double now = RenderClock::now();
            if (lastFreeTime_ > 0) {
                float dt = std::clamp(static_cast<float>(now - lastFreeTime_), 0.0f, 0.1f);
                freePhase_ += dt * renderFreeSpeed_.load(std::memory_order_relaxed);
                if (freePhase_ > 1000) freePhase_ = wrap(freePhase_);
            }
            lastFreeTime_ = now;
            phase = wrap(freePhase_);
            break;
        }
        case LFOClockMode::triggered: {
            float smoothing = triggerSmoothing();
            if (smoothing > 0.001f) {
                float k = std::min(0.995f, smoothing * 0.98f);
                float d = triggerTargetPhase_ - triggerCurrentPhase_;
                if (d > 0.5f) d -= 1;
                if (d < -0.5f) d += 1;
                triggerCurrentPhase_ = wrap(triggerCurrentPhase_ + d * k);
                if (triggerCurrentPhase_ < 0) triggerCurrentPhase_ += 1;
            }
            phase = triggerCurrentPhase_;
            break;
        }
    }
    float offset = renderPhaseOffset_.load(std::memory_order_relaxed);
    if (offset != 0) {
        phase = wrap(phase + offset);
        if (phase < 0) phase += 1;
    }
    LFOType waveform = renderType();
    float value = waveform == LFOType::sampleHold ? sampleHold(phase) : lfoWaveform(waveform, phase);
    if (value != renderedValue_) renderedValue_ = value;
    return value;
}

float LFOSlave::sampleHold(float phase) {
    bool draw = false;
    if (renderClockMode() == LFOClockMode::triggered) {
        draw = triggerFired_;
        triggerFired_ = false;
    } else {
        float q = wrap(4 * phase);
        if (q >= 0.5f && !sampledCurrent_) {
            sampledCurrent_ = true;
            draw = true;
        } else if (q < 0.5f && sampledCurrent_) {
            sampledCurrent_ = false;
        }
    }
    if (!draw) return renderedValue_;
    ++sampleIndex_;
    return random(sampleIndex_);
}

std::shared_ptr<LFOSlave> LFOSlave::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    try {
        auto lfo = create(container.decode<LFOType>("type"));
        lfo->timeSource_ = container.decodeIfPresent<TimeSource>("time_source").value_or(TimeSource::time);
        lfo->multiplier_ = container.decode<TimeMultiplier>("multiplier");
        LFOClockMode mode = LFOClockMode::synced;
        if (auto stored = container.decodeIfPresent<LFOClockMode>("clock_mode"))
            mode = *stored;
        else if (!container.decodeIfPresent<bool>(LegacyCodingKey("isSynced").stringValue).value_or(true))
            mode = LFOClockMode::free;
        lfo->clockMode_ = mode;
        lfo->renderClockMode_.store(mode);
        lfo->freeSpeed_ = container.decodeIfPresent<float>("free_speed").value_or(1);
        lfo->renderFreeSpeed_.store(lfo->freeSpeed_);
        float offset = container.decodeIfPresent<float>("phase_offset").value_or(0);
        lfo->phaseOffset_ = makePhaseOffset(offset <= -1 ? 0.0f : (std::min(offset, 1.0f) + 1) * 0.5f);
        lfo->watchPhaseOffset();
        if (auto trigger = container.decodeIfPresent<std::shared_ptr<FloatValue>>("trigger_source"))
            lfo->triggerSource_ = *trigger;
        lfo->triggerThreshold_.store(container.decodeIfPresent<float>("trigger_threshold").value_or(0.5f));
        lfo->triggerStepSize_.store(
            container.decodeIfPresent<TriggerStepSize>("trigger_step_size").value_or(TriggerStepSize::fourth));
        lfo->triggerSmoothing_.store(container.decodeIfPresent<float>("trigger_smoothing").value_or(0));
        if (auto seed = container.decodeIfPresent<uint32_t>("random_seed")) lfo->randomSeed_ = *seed;
        lfo->timeWrapper_.store(TimeWrapper{lfo->timeSource_, lfo->multiplier_});
        return lfo;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("LFOSlave", container, "Wrong type for LLFO", std::current_exception());
    }
}

void LFOSlave::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    auto [minimum, maximum] = phaseOffset_->range();
    container.encode("type", type_);
    container.encode("multiplier", multiplier_);
    container.encode("time_source", timeSource_);
    container.encode("clock_mode", clockMode_);
    container.encode("free_speed", freeSpeed_);
    container.encode("phase_offset", minimum + (maximum - minimum) * phaseOffset_->inputValue());
    container.encode("trigger_source", triggerSource_);
    container.encode("trigger_threshold", triggerThreshold());
    container.encode("trigger_step_size", triggerStepSize());
    container.encode("trigger_smoothing", triggerSmoothing());
    container.encode("random_seed", randomSeed_);
}

}  // namespace quillora
