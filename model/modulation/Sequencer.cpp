#include "model/modulation/Sequencer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/SequencerStepMenu.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/HostClock.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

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

// Milliseconds of a stage from its thread copies.
float stageMilliseconds(const FloatValueSimple& stage) { return stage.threadRangedInput(); }

std::vector<std::shared_ptr<SequencerStepValue>> makeDefaultSteps() {
    std::vector<std::shared_ptr<SequencerStepValue>> steps;
    steps.reserve(Sequencer::defaultStepCount);
    for (int i = 0; i < Sequencer::defaultStepCount; ++i) steps.push_back(std::make_shared<SequencerStepValue>());
    return steps;
}

// The stored steps, at most limits::maximumSequencerSteps of them (the rest are dropped with a
// log line). Older files keep bare levels.
std::vector<std::shared_ptr<SequencerStepValue>> decodeSteps(const KeyedDecodingContainer& container) {
    UnkeyedDecodingContainer levels = container.nestedUnkeyedContainer("step_values");
    size_t stored = levels.count();
    size_t count = std::min(stored, limits::maximumSequencerSteps);
    if (count < stored)
        logf("[Sequencer] %zu stored steps, reading the first %zu", stored, count);
    std::vector<std::shared_ptr<SequencerStepValue>> steps;
    steps.reserve(count);
    try {
        while (steps.size() < count) steps.push_back(std::make_shared<SequencerStepValue>(levels.decode<float>()));
        return steps;
    } catch (const DecodingError&) {
    }
    steps.clear();
    UnkeyedDecodingContainer objects = container.nestedUnkeyedContainer("step_values");
    while (steps.size() < count) steps.push_back(objects.decode<std::shared_ptr<SequencerStepValue>>());
    return steps;
}

}  // namespace

struct Sequencer::OneClickPattern {
    int steps;
    std::optional<TimeMultiplier> multiplier;
    std::function<void(std::vector<float>&)> levels;
    float attack, decay, release;
};

std::shared_ptr<Sequencer> Sequencer::create() {
    auto sequencer = std::make_shared<Sequencer>(Token{});
    sequencer->observeEnvelope();
    return sequencer;
}

Sequencer::Sequencer(Token)
    : randomSeed_(freshSeed()),
      probabilityLatch_(defaultStepCount),
      stepValues_(makeDefaultSteps()),
      fill_(BoolValue::create(false)),
      gateLength_(FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 1)),
      amount_(FloatValue::create(1)),
      swing_(FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0)),
      restart_(BoolValue::create(false)),
      envelope_(makeDefaultEnvelope()) {
    fill_->parameterName = "Fill";
    amount_->parameterName = "Amount";
    restart_->parameterName = "Restart";
    clearProbabilityLatch();
}

Sequencer::~Sequencer() = default;

void Sequencer::clearProbabilityLatch() {
    for (auto& entry : probabilityLatch_) entry.store(-1, std::memory_order_relaxed);
}

std::shared_ptr<ADSREnvelope> Sequencer::makeDefaultEnvelope() {
    auto envelope = ADSREnvelope::create();
    envelope->setEnabled(false);
    // Posts the thread copy to the render queue, then sets the published input.
    envelope->sustain().setInputValue(0);
    return envelope;
}

void Sequencer::observeEnvelope() {
    cancellables_ = Subscription(envelope_->objectWillChange.connect([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->objectWillChange.emit();
    }));
}

void Sequencer::setActiveSteps(int steps) {
    objectWillChange.emit();
    // Never more than the steps there are: the render thread walks up to this many each frame.
    activeSteps_ = std::clamp(steps, 0, static_cast<int>(stepValues_.size()));
    safeActiveSteps_.store(activeSteps_, std::memory_order_relaxed);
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
    safeSoloStep_.store(step.value_or(noSolo), std::memory_order_relaxed);
}

void Sequencer::setQuantizeChanges(bool quantize) {
    objectWillChange.emit();
    quantizeChanges_ = quantize;
}

void Sequencer::setHasPendingChange(bool pending) {
    objectWillChange.emit();
    hasPendingChange_ = pending;
    _renderHasPendingChange.store(pending, std::memory_order_relaxed);
}

// The condition state is written by the setters (main thread) and by the frame; a setter's
// reset landing inside a frame only makes that frame see a fresh loop, as a restart would.
void Sequencer::resetConditionState() {
    cycleCount_.store(0, std::memory_order_relaxed);
    didWrapLastFrame_.store(false, std::memory_order_relaxed);
    clearProbabilityLatch();
    lastConditionFired_.store(false, std::memory_order_relaxed);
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

bool Sequencer::conditionPasses(int index, const std::optional<TrigCondition>& condition) {
    if (!condition) return true;
    int64_t cycles = cycleCount();
    return std::visit(
        [&](const auto& c) -> bool {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, TrigCondition::Probability>) {
                bool latched = index >= 0 && index < static_cast<int>(probabilityLatch_.size());
                if (latched) {
                    int8_t drawn = probabilityLatch_[index].load(std::memory_order_relaxed);
                    if (drawn >= 0) return drawn != 0;
                }
                uint64_t key = (static_cast<uint64_t>(cycles) << 16) | static_cast<uint64_t>(static_cast<uint32_t>(index));
                uint64_t h = static_cast<uint64_t>(randomSeed_) + 0x9E3779B97F4A7C15ull * (key + 1);
                h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
                h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
                float u = static_cast<float>(h >> 40) * (1.0f / 16777216.0f);
                bool passes = c.chance > u;
                if (latched) probabilityLatch_[index].store(passes ? 1 : 0, std::memory_order_relaxed);
                return passes;
            } else if constexpr (std::is_same_v<Case, TrigCondition::Cycle>) {
                return c.of > 0 && cycles % c.of + 1 == c.pass;
            } else if constexpr (std::is_same_v<Case, TrigCondition::Fill>) {
                return fill_->cachedRenderValue();
            } else if constexpr (std::is_same_v<Case, TrigCondition::NotFill>) {
                return !fill_->cachedRenderValue();
            } else if constexpr (std::is_same_v<Case, TrigCondition::Pre>) {
                return lastConditionFired();
            } else if constexpr (std::is_same_v<Case, TrigCondition::NotPre>) {
                return !lastConditionFired();
            } else if constexpr (std::is_same_v<Case, TrigCondition::First>) {
                return cycles == 0;
            } else {
                return didWrapLastFrame();
            }
        },
        condition->value);
}

float Sequencer::sampleStep(int index) {
    if (index < 0 || index >= static_cast<int>(stepValues_.size())) return 0;
    SequencerStepValue& step = *stepValues_[index];
    if (!step.renderIsActive()) return renderedValue_;
    std::optional<TrigCondition> condition = step.renderCondition();
    bool fired = conditionPasses(index, condition);
    float level = step.renderValue();
    float result = fired ? level : 0.0f;
    lastConditionFired_.store(fired && level > 0, std::memory_order_relaxed);
    bool menuShown = SequencerStepMenu::isShown();
    if (condition && fired != step.renderConditionLastFired() && !menuShown) {
        MainQueue::async([weak = weak_from_this(), index, fired] {
            auto self = weak.lock();
            if (self && index < static_cast<int>(self->stepValues_.size()))
                self->stepValues_[index]->setConditionLastFired(fired);
        });
    }
    if (result != renderedValue_) renderedValue_ = result;
    if (index != safeCurrentStep() && !menuShown) {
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
    if (transportWatch_.lastSeen != transportRestartStamp()) {
        uint64_t generation = transportRestartStamp();
        logf("[Sequencer] transport restart detected \u2014 resetting condition state. lastSampledPos=%.3f  cycleCount=%d",
             static_cast<double>(lastSampledAdjustedPosition_), static_cast<int>(cycleCount()));
        transportWatch_.lastSeen = generation;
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
        scheduleCommit();
    }
    lastRenderTime_.store(HostClock::mediaTime(), std::memory_order_relaxed);

    int solo = safeSoloStep_.load(std::memory_order_relaxed);
    if (solo != noSolo) return applyEnvelope(std::nullopt, false, sampleStep(solo), frame);
    if (isPaused()) return applyEnvelope(std::nullopt, false, sampleStep(safeCurrentStep()), frame);

    int n = safeActiveSteps();
    if (n < 1) return applyEnvelope(std::nullopt, false, 0, frame);
    float position = std::fmod(x * rate - positionOffset_, static_cast<float>(n));
    if (position < 0) position += static_cast<float>(n);
    // A tiny negative position rounds up to n itself, and a non-finite clock gives NaN: both
    // play the first step rather than one outside the played range.
    if (!(position >= 0 && position < static_cast<float>(n))) position = 0;
    float swing = swing_->threadInputValue() * 0.5f;
    auto [fraction, step] = locateStep(position, swing);
    displayPosition_.store(static_cast<float>(step) + fraction, std::memory_order_relaxed);

    float last = lastSampledAdjustedPosition_;
    if (last >= 0 && last > position && last - position > static_cast<float>(n) * 0.5f) {
        cycleCount_.store(cycleCount() + 1, std::memory_order_relaxed);
        clearProbabilityLatch();
        didWrapLastFrame_.store(true, std::memory_order_relaxed);
        scheduleCommit();
    } else {
        didWrapLastFrame_.store(false, std::memory_order_relaxed);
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
    int previousStep = lastStep_;
    float level = sampleStep(chosen);
    // A tied step holds the note before it: it never starts the envelope over.
    bool tied = chosen < static_cast<int>(stepValues_.size()) && !stepValues_[chosen]->renderIsActive();
    bool trigger = level > 0.001f && chosen != previousStep && !tied;
    return applyEnvelope(fraction, trigger, level, frame);
}

float Sequencer::applyEnvelope(std::optional<float> fraction, bool trigger, float level, uint64_t frame) {
    bool enabled = envelope_->enabled();
    bool gate = false;
    if (level > 0.001f) {
        gate = true;
        if (fraction && enabled) gate = *fraction < std::max(gateLength_->threadInputValue(), 0.02f);
    }
    double now = RenderClock::now();
    float a = advanceEnvelope(gate, trigger, now, frame);
    if (!enabled) return level;
    if (gate) latchedVelocity_ = level;
    return a * latchedVelocity_;
}

float Sequencer::advanceEnvelope(bool gate, bool trigger, double now, uint64_t frame) {
    if (adsrLastFrame_ && *adsrLastFrame_ == frame) return adsrLevel_;
    adsrLastFrame_ = frame;
    double previous = adsrLastTime_;
    adsrLastTime_ = now;
    if (previous == 0) return adsrLevel_;
    if (!envelope_->enabled()) {
        adsrStage_ = ADSRStage::idle;
        adsrLevel_ = gate ? 1.0f : 0.0f;
        return adsrLevel_;
    }
    // A render clock that steps back (after a fast export) runs the formulas with a negative step.
    auto dt = static_cast<float>(std::min(0.1, now - previous));
    float attack = stageMilliseconds(envelope_->attack()) / 1000;
    float decay = stageMilliseconds(envelope_->decay()) / 1000;
    float release = stageMilliseconds(envelope_->release()) / 1000;
    float sustain = envelope_->sustain().threadInputValue();

    if (gate && trigger)
        adsrStage_ = ADSRStage::attack;
    else if (gate && (adsrStage_ == ADSRStage::idle || adsrStage_ == ADSRStage::release))
        adsrStage_ = ADSRStage::attack;
    else if (!gate &&
             (adsrStage_ == ADSRStage::attack || adsrStage_ == ADSRStage::decay || adsrStage_ == ADSRStage::sustain))
        adsrStage_ = ADSRStage::release;

    switch (adsrStage_) {
        case ADSRStage::idle: adsrLevel_ = 0; break;
        case ADSRStage::attack:
            if (attack > 0.0005f) {
                adsrLevel_ += dt / attack;
                if (adsrLevel_ < 1) break;
            }
            adsrLevel_ = 1;
            adsrStage_ = ADSRStage::decay;
            break;
        case ADSRStage::decay:
            if (decay > 0.0005f) {
                adsrLevel_ -= (1 - sustain) * dt / decay;
                if (adsrLevel_ > sustain) break;
            }
            adsrLevel_ = sustain;
            adsrStage_ = ADSRStage::sustain;
            break;
        case ADSRStage::sustain: adsrLevel_ = sustain; break;
        case ADSRStage::release:
            if (release > 0.0005f && adsrLevel_ > 0) {
                adsrLevel_ -= dt * adsrLevel_ / release;
                if (adsrLevel_ > 0.0001f) break;
            }
            adsrLevel_ = 0;
            adsrStage_ = ADSRStage::idle;
            break;
    }
    return adsrLevel_;
}

void Sequencer::applyOrQueue(Change change) {
    bool playing = HostClock::mediaTime() - lastRenderTime() < 0.25;
    if (quantizeChanges_ && !isPaused() && playing) {
        pendingChange_ = std::move(change);
        setHasPendingChange(true);
        logLine("[SEQLIVE-DEBUG-QUEUE] change queued for next loop boundary");
        return;
    }
    if (change) change();
}

void Sequencer::scheduleCommit() {
    if (!_renderHasPendingChange.exchange(false, std::memory_order_relaxed)) return;
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->commitPendingChange();
    });
}

void Sequencer::commitPendingChange() {
    logLine(std::string("[SEQLIVE-DEBUG-COMMIT] applying queued change (hasChange=") +
            (pendingChange_ ? "true" : "false") + ")");
    Change change = std::move(pendingChange_);
    pendingChange_ = nullptr;
    setHasPendingChange(false);
    if (change) change();
}

void Sequencer::cancelPendingChange() {
    pendingChange_ = nullptr;
    setHasPendingChange(false);
}

std::vector<bool> Sequencer::euclideanPattern(int pulses, int n, int rotation) {
    if (n < 1) return {};
    int64_t k = std::clamp(pulses, 0, n);
    std::vector<bool> pattern(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int64_t j = ((static_cast<int64_t>(i) + rotation) % n + n) % n;
        pattern[static_cast<size_t>(i)] = (j * k) % n < k;
    }
    return pattern;
}

void Sequencer::applyEuclid(int pulses, int steps, int rotation) {
    int n = std::clamp(steps, 1, defaultStepCount);
    std::vector<bool> pattern = euclideanPattern(pulses, n, rotation);
    setActiveSteps(n);
    for (size_t i = 0; i < stepValues_.size(); ++i) {
        SequencerStepValue& step = *stepValues_[i];
        step.setValue(i < static_cast<size_t>(n) && pattern[i] ? 1.0f : 0.0f);
        step.setIsActive(true);
        step.setCondition(std::nullopt);
    }
}

void Sequencer::rotateSteps(int offset) {
    int m = std::min(activeSteps_, static_cast<int>(stepValues_.size()));
    if (m <= 1) return;
    struct Old {
        float value;
        bool active;
        std::optional<TrigCondition> condition;
    };
    std::vector<Old> old;
    old.reserve(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) old.push_back({stepValues_[k]->value(), stepValues_[k]->isActive(), stepValues_[k]->condition()});
    for (int k = 0; k < m; ++k) {
        int64_t from = ((static_cast<int64_t>(k) - offset) % m + m) % m;
        const Old& source = old[static_cast<size_t>(from)];
        stepValues_[k]->setValue(source.value);
        stepValues_[k]->setIsActive(source.active);
        stepValues_[k]->setCondition(source.condition);
    }
}

void Sequencer::resetSteps() {
    for (auto& step : stepValues_) {
        step->setIsActive(true);
        step->setValue(0);
    }
}

void Sequencer::applyPattern(const OneClickPattern& pattern, MinMaxValue* outputScale) {
    resetSteps();
    setActiveSteps(pattern.steps);
    if (pattern.multiplier) setMultiplier(*pattern.multiplier);
    std::vector<float> levels(static_cast<size_t>(pattern.steps), 0.0f);
    pattern.levels(levels);
    // Stored data can hold fewer steps than a pattern writes: nothing is written beyond them.
    for (size_t i = 0; i < levels.size() && i < stepValues_.size(); ++i)
        if (levels[i] != 0) stepValues_[i]->setValue(levels[i]);
    envelope_->setEnabled(true);
    envelope_->attack().setRangeValue(pattern.attack);
    envelope_->decay().setRangeValue(pattern.decay);
    envelope_->release().setRangeValue(pattern.release);
    envelope_->sustain().setInputValue(0);
    if (outputScale) outputScale->setSmoothingActive(false);
}

namespace {

void setLevels(std::vector<float>& levels, std::initializer_list<size_t> hits) {
    for (size_t hit : hits) levels[hit] = 1;
}

void drawLevels(std::vector<float>& levels, double probability, float low) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<float> level(low, 1.0f);
    for (float& value : levels) value = unit(generator) < probability ? level(generator) : 0.0f;
}

}  // namespace

void Sequencer::applyKickPattern(MinMaxValue* scale) {
    applyPattern({4, TimeMultiplier::x512, [](auto& l) { setLevels(l, {0, 2}); }, 2, 50, 50}, scale);
}

void Sequencer::applySnarePattern(MinMaxValue* scale) {
    applyPattern({4, TimeMultiplier::x512, [](auto& l) { setLevels(l, {2}); }, 2, 30, 30}, scale);
}

void Sequencer::applyClosedHatPattern(MinMaxValue* scale) {
    applyPattern({4, TimeMultiplier::x1024, [](auto& l) { setLevels(l, {0, 2}); }, 2, 10, 10}, scale);
}

void Sequencer::applyOpenHatPattern(MinMaxValue* scale) {
    applyPattern({4, TimeMultiplier::x1024, [](auto& l) { setLevels(l, {2}); }, 2, 15, 15}, scale);
}

void Sequencer::applyRandomPattern(MinMaxValue* scale) {
    applyPattern({11, std::nullopt, [](auto& l) { drawLevels(l, 0.5, 0.3f); }, 5, 60, 80}, scale);
}

void Sequencer::applySparsePattern(MinMaxValue* scale) {
    applyPattern({11, std::nullopt, [](auto& l) { drawLevels(l, 0.3, 0.5f); }, 5, 80, 120}, scale);
}

std::shared_ptr<Sequencer> Sequencer::makeCopy() const {
    auto copy = create();
    copy->setActiveSteps(activeSteps_);
    copy->setTimeSource(timeSource_);
    copy->setMultiplier(multiplier_);
    for (size_t k = 0; k < stepValues_.size() && k < copy->stepValues_.size(); ++k) {
        copy->stepValues_[k]->setValue(stepValues_[k]->value());
        copy->stepValues_[k]->setIsActive(stepValues_[k]->isActive());
        copy->stepValues_[k]->setCondition(stepValues_[k]->condition());
    }
    return copy;
}

std::shared_ptr<Sequencer> Sequencer::decode(const Decoder& decoder) {
    auto sequencer = std::make_shared<Sequencer>(Token{});
    KeyedDecodingContainer container = decoder.container();
    try {
        if (auto source = container.decodeIfPresent<TimeSource>("time_source")) sequencer->setTimeSource(*source);
        sequencer->setMultiplier(container.decode<TimeMultiplier>("multiplier"));
        int activeSteps = container.decode<int>("active_steps");
        sequencer->stepValues_ = decodeSteps(container);
        // After the steps, so the count is bounded by them.
        sequencer->setActiveSteps(activeSteps);
        sequencer->probabilityLatch_ = std::vector<std::atomic<int8_t>>(sequencer->stepValues_.size());
        sequencer->clearProbabilityLatch();
        sequencer->setIsPaused(container.decode<bool>("is_paused"));
        if (auto seed = container.decodeIfPresent<uint32_t>("random_seed")) sequencer->randomSeed_ = *seed;
        if (auto envelope = container.decodeIfPresent<std::shared_ptr<ADSREnvelope>>("envelope"))
            sequencer->envelope_ = *envelope;
        if (auto gate = container.decodeLeniently<std::shared_ptr<FloatValueSimple>>("gate_length"))
            sequencer->gateLength_ = *gate;
        if (auto fill = container.decodeIfPresent<std::shared_ptr<BoolValue>>("fill")) sequencer->fill_ = *fill;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("Sequencer", container, "Wrong type for Sequencer");
    }
    if (auto amount = container.decodeLeniently<std::shared_ptr<FloatValue>>("amount")) sequencer->amount_ = *amount;
    if (auto swing = container.decodeLeniently<std::shared_ptr<FloatValueSimple>>("swing"))
        sequencer->swing_ = *swing;
    if (auto restart = container.decodeLeniently<std::shared_ptr<BoolValue>>("restart"))
        sequencer->restart_ = *restart;
    sequencer->quantizeChanges_ = container.decodeLeniently<bool>("quantize_changes").value_or(true);
    sequencer->fill_->parameterName = "Fill";
    sequencer->amount_->parameterName = "Amount";
    sequencer->restart_->parameterName = "Restart";
    sequencer->timeWrapper_.store(TimeWrapper{sequencer->timeSource_, sequencer->multiplier_});
    sequencer->safeActiveSteps_.store(sequencer->activeSteps_);
    sequencer->observeEnvelope();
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
    container.encode("envelope", envelope_);
    container.encode("fill", fill_);
    container.encode("gate_length", gateLength_);
    container.encode("amount", amount_);
    container.encode("swing", swing_);
    container.encode("restart", restart_);
    container.encode("quantize_changes", quantizeChanges_);
}

}  // namespace quillora
