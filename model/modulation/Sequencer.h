#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/modulation/SequencerPlayhead.h"
#include "model/modulation/SequencerStepValue.h"
#include "model/modulation/TimeWrapper.h"
#include "model/sources/TransportRestartWatch.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
class FloatValue;
class FloatValueSimple;
class Project;

// A step sequencer: plays a pattern of step levels along the project clock. Its owner calls
// updateInputs and evaluate once per frame on the render thread and scales the level by
// `amount`. Settings are set on the main thread and copied at once into single-word render
// copies.
class Sequencer : public ObservableObject, public std::enable_shared_from_this<Sequencer> {
    struct Token {};

public:
    static std::shared_ptr<Sequencer> create();
    explicit Sequencer(Token);
    ~Sequencer() override;

    UUID id = UUID::random();

    int activeSteps() const { return activeSteps_; }
    void setActiveSteps(int steps);
    bool isPaused() const { return isPaused_.load(std::memory_order_relaxed); }
    void setIsPaused(bool paused);
    TimeSource timeSource() const { return timeSource_; }
    void setTimeSource(TimeSource source);
    TimeMultiplier multiplier() const { return multiplier_; }
    void setMultiplier(TimeMultiplier multiplier);
    std::optional<int> soloStep() const { return soloStep_; }
    void setSoloStep(std::optional<int> step);
    bool quantizeChanges = true;

    // The pattern; may hold more steps than are played. Fixed after creation.
    const std::vector<std::shared_ptr<SequencerStepValue>>& stepValues() const { return stepValues_; }
    SequencerPlayhead& playhead() { return playhead_; }

    const std::shared_ptr<BoolValue>& fill() const { return fill_; }
    const std::shared_ptr<FloatValue>& amount() const { return amount_; }
    const std::shared_ptr<BoolValue>& restart() const { return restart_; }
    FloatValueSimple& gateLength() { return *gateLength_; }
    FloatValueSimple& swing() { return *swing_; }

    // Render side.
    TimeWrapper timeWrapper() const { return timeWrapper_.load(std::memory_order_relaxed); }
    uint64_t stepTick() const { return stepTick_; }
    float lastOutput() const { return lastOutput_.load(std::memory_order_relaxed); }
    void setLastOutput(float output) { lastOutput_.store(output, std::memory_order_relaxed); }
    float displayPosition() const { return displayPosition_.load(std::memory_order_relaxed); }
    int64_t cycleCount() const { return cycleCount_; }
    float renderedValue() const { return renderedValue_; }

    // Render thread, before evaluate: the frame's fill, amount and restart; a rising edge of
    // restart is latched for the next evaluation.
    void updateInputs(Project* project);
    // Render thread: the level at clock value x, in the render frame numbered `frame`.
    float evaluate(float x, uint64_t frame = 0);

    // (fraction, step) of a position with the given swing (0 to 0.5).
    std::pair<float, int> locateStep(float position, float swing) const;

    // A new sequencer with the same settings and pattern.
    std::shared_ptr<Sequencer> makeCopy() const;

    static std::shared_ptr<Sequencer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void resetConditionState();
    float peekStepValue(int index) const;
    float sampleStep(int index);
    int safeActiveSteps() const { return safeActiveSteps_.load(std::memory_order_relaxed); }

    int activeSteps_ = 8;
    std::atomic<int> safeActiveSteps_{8};
    std::atomic<bool> isPaused_{false};
    std::vector<std::shared_ptr<SequencerStepValue>> stepValues_;
    TimeSource timeSource_ = TimeSource::time;
    TimeMultiplier multiplier_ = TimeMultiplier::x1024;
    std::atomic<TimeWrapper> timeWrapper_{TimeWrapper{TimeSource::time, TimeMultiplier::x1024}};
    SequencerPlayhead playhead_;
    std::atomic<int> safeCurrentStep_{0};
    std::optional<int> soloStep_;
    std::atomic<int> safeSoloStep_{-1};  // −1: none

    std::shared_ptr<BoolValue> fill_;
    std::shared_ptr<FloatValueSimple> gateLength_;
    std::shared_ptr<FloatValue> amount_;
    std::shared_ptr<FloatValueSimple> swing_;
    std::shared_ptr<BoolValue> restart_;
    // Stored envelope, kept as read until the gate envelope is evaluated.
    std::shared_ptr<const nlohmann::json> storedEnvelope_;
    uint32_t randomSeed_;

    // Running state: render thread.
    bool restartRequested_ = false;
    bool lastRestartState_ = false;
    float positionOffset_ = 0;
    std::atomic<double> lastRenderTime_{0};
    std::atomic<float> displayPosition_{0};
    std::atomic<float> lastOutput_{0};
    int64_t cycleCount_ = 0;
    bool didWrapLastFrame_ = false;
    bool lastConditionFired_ = false;
    TransportRestartWatch transportWatch_;
    uint64_t restartDetectedOnFrame_ = UINT64_MAX;
    float renderedValue_ = 0;
    uint64_t stepTick_ = 0;
    int lastStep_ = 0;
    float lastSampledAdjustedPosition_ = -1;
};

template <>
struct Coding<Sequencer> {
    static std::string typeName() { return "Sequencer"; }
    static std::shared_ptr<Sequencer> decode(const Decoder& decoder) { return Sequencer::decode(decoder); }
    static void encode(Encoder& encoder, const Sequencer& sequencer) { sequencer.encode(encoder); }
};

}  // namespace quillora
