#include "model/modulation/Sequencer.h"

#include <charconv>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "model/project/Project.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/HostClock.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

constexpr int defaultStepCount = 16;

uint32_t freshSeed() {
    static thread_local std::random_device device;
    return device();
}

// A float as the platform prints it by default: shortest form, with ".0" when integral.
std::string floatText(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string printed(text, result.ptr);
    if (printed.find_first_of(".en") == std::string::npos) printed += ".0";
    return printed;
}

template <class T>
std::optional<T> decodeIgnoringErrors(const KeyedDecodingContainer& container, std::string_view key) {
    try {
        return container.decodeIfPresent<T>(key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<Sequencer> Sequencer::create() { return std::make_shared<Sequencer>(Token{}); }

Sequencer::Sequencer(Token)
    : fill_(BoolValue::create(false)),
      gateLength_(FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 1)),
      amount_(FloatValue::create(1)),
      swing_(FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0)),
      restart_(BoolValue::create(false)),
      randomSeed_(freshSeed()) {
    stepValues_.reserve(defaultStepCount);
    for (int i = 0; i < defaultStepCount; ++i) stepValues_.push_back(std::make_shared<SequencerStepValue>());
    fill_->parameterName = "Fill";
    amount_->parameterName = "Amount";
    restart_->parameterName = "Restart";
}

Sequencer::~Sequencer() = default;

void Sequencer::setActiveSteps(int steps) {
    objectWillChange.emit();
    activeSteps_ = steps;
    safeActiveSteps_.store(steps, std::memory_order_relaxed);
    resetConditionState();
}

void Sequencer::setIsPaused(bool paused) {
    objectWillChange.emit();
    isPaused_.store(paused, std::memory_order_relaxed);
    if (!paused) resetConditionState();
}

void Sequencer::setTimeSource(TimeSource source) {
    objectWillChange.emit();
    timeSource_ = source;
    timeWrapper_.store(TimeWrapper{timeSource_, multiplier_}, std::memory_order_relaxed);
}

void Sequencer::setMultiplier(TimeMultiplier multiplier) {
    objectWillChange.emit();
    multiplier_ = multiplier;
    timeWrapper_.store(TimeWrapper{timeSource_, multiplier_}, std::memory_order_relaxed);
}

void Sequencer::setSoloStep(std::optional<int> step) {
    objectWillChange.emit();
    soloStep_ = step;
    safeSoloStep_.store(step.value_or(-1), std::memory_order_relaxed);
}

void Sequencer::resetConditionState() {
    cycleCount_ = 0;
    didWrapLastFrame_ = false;
    lastConditionFired_ = false;
}

void Sequencer::updateInputs(Project* project) {
    fill_->updateForFrame(nullptr, project);
    amount_->updateForFrame(nullptr, project, nullptr);
    restart_->updateForFrame(nullptr, project);
    bool restartOn = restart_->cachedRenderValue();
    if (restartOn && !lastRestartState_) restartRequested_ = true;
    lastRestartState_ = restartOn;
}

std::pair<float, int> Sequencer::locateStep(float position, float swing) const {
    int n = safeActiveSteps();
    int base = std::max(0, static_cast<int>(std::floor(position)));
    float fraction = position - static_cast<float>(base);
    if (swing > 0.0005f && (base | 1) < n) {
        int even = base & ~1;
        float a = position - static_cast<float>(even);
        if (a < 1 + swing) return {a / (1 + swing), even};
        return {(a - (1 + swing)) / (1 - swing), even + 1};
    }
    return {fraction, base};
}

float Sequencer::peekStepValue(int index) const {
    if (index >= 0 && index < static_cast<int>(stepValues_.size()) && stepValues_[index]->renderIsActive())
        return stepValues_[index]->renderValue();
    return renderedValue_;
}

float Sequencer::sampleStep(int index) {
    if (index < 0 || index >= static_cast<int>(stepValues_.size())) return 0;
    const SequencerStepValue& step = *stepValues_[index];
    if (!step.renderIsActive()) return renderedValue_;
    float result = step.renderValue();
    lastConditionFired_ = result > 0;
    if (result != renderedValue_) renderedValue_ = result;
    if (index != safeCurrentStep_.load(std::memory_order_relaxed)) {
        MainQueue::async([weak = weak_from_this(), index] {
            auto self = weak.lock();
            if (!self) return;
            self->playhead_.currentStep = index;
            self->safeCurrentStep_.store(index, std::memory_order_relaxed);
        });
    }
    if (index != lastStep_) ++stepTick_;
    lastStep_ = index;
    return result;
}

float Sequencer::evaluate(float x, uint64_t frame) {
    float rate = factor(timeWrapper().multiplier);
    if (transportWatch_.noteRestart()) {
        logf("[Sequencer] transport restart detected \u2014 resetting condition state. lastSampledPos=%.3f  cycleCount=%d",
             static_cast<double>(lastSampledAdjustedPosition_), static_cast<int>(cycleCount_));
        resetConditionState();
        lastSampledAdjustedPosition_ = -1;
        positionOffset_ = 0;
        restartDetectedOnFrame_ = frame;
    }
    if (restartRequested_) {
        restartRequested_ = false;
        positionOffset_ = x * rate;
        resetConditionState();
        lastSampledAdjustedPosition_ = -1;
        lastStep_ = -1;
        logLine("[SEQLIVE-DEBUG-RESTART] offset=" + floatText(positionOffset_));
    }
    lastRenderTime_.store(HostClock::mediaTime(), std::memory_order_relaxed);

    int solo = safeSoloStep_.load(std::memory_order_relaxed);
    if (solo >= 0) return sampleStep(solo);
    if (isPaused()) return sampleStep(safeCurrentStep_.load(std::memory_order_relaxed));

    int n = safeActiveSteps();
    if (n < 1) return 0;
    float position = std::fmod(x * rate - positionOffset_, static_cast<float>(n));
    if (position < 0) position += static_cast<float>(n);
    float swing = swing_->threadInputValue() * 0.5f;
    auto [fraction, step] = locateStep(position, swing);
    displayPosition_.store(static_cast<float>(step) + fraction, std::memory_order_relaxed);

    float last = lastSampledAdjustedPosition_;
    if (last >= 0 && last > position && last - position > static_cast<float>(n) * 0.5f) {
        ++cycleCount_;
        didWrapLastFrame_ = true;
    } else {
        didWrapLastFrame_ = false;
    }

    // When the position passed several steps since the last frame, the highest of them plays.
    int chosen = step;
    float best = peekStepValue(step);
    if (last >= 0) {
        int previous = locateStep(last, swing).second;
        if (previous != step) {
            int index = (previous + 1) % n;
            for (int visited = 0; visited < n; ++visited) {
                if (index < static_cast<int>(stepValues_.size()) && stepValues_[index]->renderIsActive() &&
                    stepValues_[index]->renderValue() > best) {
                    chosen = index;
                    best = stepValues_[index]->renderValue();
                }
                if (index == step) break;
                index = (index + 1) % n;
            }
        }
    }

    if (restartDetectedOnFrame_ == frame) {
        logf("[Sequencer] skipping position update on restart frame %llu  stalePos=%.3f  gen=%llu",
             static_cast<unsigned long long>(frame), static_cast<double>(position),
             static_cast<unsigned long long>(transportRestartStamp()));
    } else {
        lastSampledAdjustedPosition_ = position;
    }
    return sampleStep(chosen);
}

std::shared_ptr<Sequencer> Sequencer::makeCopy() const {
    auto copy = create();
    copy->setActiveSteps(activeSteps_);
    copy->setTimeSource(timeSource_);
    copy->setMultiplier(multiplier_);
    for (size_t k = 0; k < stepValues_.size() && k < copy->stepValues_.size(); ++k) {
        copy->stepValues_[k]->setValue(stepValues_[k]->value());
        copy->stepValues_[k]->setIsActive(stepValues_[k]->isActive());
        copy->stepValues_[k]->storedCondition = stepValues_[k]->storedCondition;
    }
    return copy;
}

std::shared_ptr<Sequencer> Sequencer::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto sequencer = create();
    try {
        sequencer->timeSource_ = container.decodeIfPresent<TimeSource>("time_source").value_or(TimeSource::time);
        sequencer->multiplier_ = container.decode<TimeMultiplier>("multiplier");
        sequencer->activeSteps_ = static_cast<int>(container.decode<int64_t>("active_steps"));
        try {
            auto levels = container.decode<std::vector<float>>("step_values");
            sequencer->stepValues_.clear();
            for (float level : levels) sequencer->stepValues_.push_back(std::make_shared<SequencerStepValue>(level));
        } catch (const DecodingError&) {
            sequencer->stepValues_ = container.decode<std::vector<std::shared_ptr<SequencerStepValue>>>("step_values");
        }
        sequencer->isPaused_.store(container.decode<bool>("is_paused"));
        if (auto seed = container.decodeIfPresent<uint32_t>("random_seed")) sequencer->randomSeed_ = *seed;
        if (auto envelope = container.decodeIfPresent<nlohmann::json>("envelope"))
            sequencer->storedEnvelope_ = std::make_shared<const nlohmann::json>(std::move(*envelope));
        if (auto fill = container.decodeIfPresent<std::shared_ptr<BoolValue>>("fill")) sequencer->fill_ = *fill;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("Sequencer", container, "Wrong type for Sequencer");
    }
    if (auto gate = decodeIgnoringErrors<std::shared_ptr<FloatValueSimple>>(container, "gate_length"))
        sequencer->gateLength_ = *gate;
    if (auto amount = decodeIgnoringErrors<std::shared_ptr<FloatValue>>(container, "amount")) sequencer->amount_ = *amount;
    if (auto swing = decodeIgnoringErrors<std::shared_ptr<FloatValueSimple>>(container, "swing"))
        sequencer->swing_ = *swing;
    if (auto restart = decodeIgnoringErrors<std::shared_ptr<BoolValue>>(container, "restart"))
        sequencer->restart_ = *restart;
    sequencer->quantizeChanges = decodeIgnoringErrors<bool>(container, "quantize_changes").value_or(true);
    sequencer->fill_->parameterName = "Fill";
    sequencer->amount_->parameterName = "Amount";
    sequencer->restart_->parameterName = "Restart";
    sequencer->timeWrapper_.store(TimeWrapper{sequencer->timeSource_, sequencer->multiplier_});
    sequencer->safeActiveSteps_.store(sequencer->activeSteps_);
    return sequencer;
}

void Sequencer::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("random_seed", randomSeed_);
    container.encode("multiplier", multiplier_);
    container.encode("time_source", timeSource_);
    container.encode("active_steps", static_cast<int64_t>(activeSteps_));
    container.encode("step_values", stepValues_);
    container.encode("is_paused", isPaused());
    if (storedEnvelope_) container.encode("envelope", *storedEnvelope_);
    container.encode("fill", fill_);
    container.encode("gate_length", gateLength_);
    container.encode("amount", amount_);
    container.encode("swing", swing_);
    container.encode("restart", restart_);
    container.encode("quantize_changes", quantizeChanges);
}

}  // namespace quillora
