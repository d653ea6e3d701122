#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/modulation/SequencerPlayhead.h"
#include "model/modulation/SequencerStepValue.h"
#include "model/modulation/TimeWrapper.h"
#include "model/sources/TransportRestartWatch.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ADSREnvelope;
class BoolValue;
class FloatValue;
class FloatValueSimple;
class MinMaxValue;
class Project;

// A step sequencer: plays a pattern of step levels along the project clock, decides each
// step's trigger condition and shapes the result with a gate and an envelope. Its owner calls
// updateInputs and evaluate once per frame on the render thread and scales the level by
// `amount`. Settings are set on the main thread and copied at once into single-word render
// copies; the render thread never sets a published member, it posts to the main queue.
class Sequencer : public ObservableObject, public std::enable_shared_from_this<Sequencer> {
    struct Token {};

public:
    enum class ADSRStage : uint8_t { idle, attack, decay, sustain, release };
    using Change = std::function<void()>;

    static constexpr int defaultStepCount = 16;

    static std::shared_ptr<Sequencer> create();
    explicit Sequencer(Token);
    ~Sequencer() override;

    UUID id = UUID::random();

    // Settings (main thread).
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
    bool quantizeChanges() const { return quantizeChanges_; }
    void setQuantizeChanges(bool quantize);
    bool hasPendingChange() const { return hasPendingChange_; }
    uint32_t randomSeed() const { return randomSeed_; }

    // The pattern; may hold more steps than are played. Fixed after creation or decoding.
    const std::vector<std::shared_ptr<SequencerStepValue>>& stepValues() const { return stepValues_; }
    SequencerPlayhead& playhead() { return playhead_; }

    const std::shared_ptr<BoolValue>& fill() const { return fill_; }
    const std::shared_ptr<FloatValue>& amount() const { return amount_; }
    const std::shared_ptr<BoolValue>& restart() const { return restart_; }
    FloatValueSimple& gateLength() const { return *gateLength_; }
    FloatValueSimple& swing() const { return *swing_; }
    ADSREnvelope& envelope() const { return *envelope_; }

    // Render side, also read by the interface.
    TimeWrapper timeWrapper() const { return timeWrapper_.load(std::memory_order_relaxed); }
    uint64_t stepTick() const { return stepTick_; }
    float lastOutput() const { return lastOutput_.load(std::memory_order_relaxed); }
    void setLastOutput(float output) { lastOutput_.store(output, std::memory_order_relaxed); }
    float displayPosition() const { return displayPosition_.load(std::memory_order_relaxed); }
    int64_t cycleCount() const { return cycleCount_.load(std::memory_order_relaxed); }
    bool didWrapLastFrame() const { return didWrapLastFrame_.load(std::memory_order_relaxed); }
    bool lastConditionFired() const { return lastConditionFired_.load(std::memory_order_relaxed); }
    float renderedValue() const { return renderedValue_; }
    double lastRenderTime() const { return lastRenderTime_.load(std::memory_order_relaxed); }
    int lastStep() const { return lastStep_; }
    ADSRStage adsrStage() const { return adsrStage_; }
    float adsrLevel() const { return adsrLevel_; }
    int safeCurrentStep() const { return safeCurrentStep_.load(std::memory_order_relaxed); }

    // Render thread, before evaluate: the frame's fill, amount and restart; a rising edge of
    // restart is latched for the next evaluation.
    void updateInputs(Project* project);
    // Render thread: the level at clock value x, in the render frame numbered `frame`.
    float evaluate(float x, uint64_t frame = 0);

    // (fraction, step) of a position with the given swing (0 to 0.5).
    std::pair<float, int> locateStep(float position, float swing) const;
    // Whether step i fires in this loop.
    bool conditionPasses(int index, const std::optional<TrigCondition>& condition);
    // The gate and the envelope applied to a sampled level.
    float applyEnvelope(std::optional<float> fraction, bool trigger, float level, uint64_t frame);
    // Moves the envelope at most once per render frame; returns its level.
    float advanceEnvelope(bool gate, bool trigger, double now, uint64_t frame);
    void resetConditionState();

    // Edits (main thread). An edit while the sequencer plays waits for the loop boundary when
    // quantizeChanges is on; a newer waiting edit replaces the older one.
    void applyOrQueue(Change change);
    // Render thread: hands a waiting edit to the main queue.
    void scheduleCommit();
    void commitPendingChange();
    void cancelPendingChange();

    // The hits of `pulses` spread evenly over `steps`, rotated.
    static std::vector<bool> euclideanPattern(int pulses, int steps, int rotation);
    void applyEuclid(int pulses, int steps, int rotation);
    void rotateSteps(int offset);
    void resetSteps();
    void applyKickPattern(MinMaxValue* outputScale = nullptr);
    void applySnarePattern(MinMaxValue* outputScale = nullptr);
    void applyClosedHatPattern(MinMaxValue* outputScale = nullptr);
    void applyOpenHatPattern(MinMaxValue* outputScale = nullptr);
    void applyRandomPattern(MinMaxValue* outputScale = nullptr);
    void applySparsePattern(MinMaxValue* outputScale = nullptr);

    // A new sequencer with the same step count, clock and steps (nothing else).
    std::shared_ptr<Sequencer> makeCopy() const;

    // Off, with a sustain of 0.
    static std::shared_ptr<ADSREnvelope> makeDefaultEnvelope();

    // Tests stand in for a frame rendered at this host time.
    void setLastRenderTimeForTesting(double hostTime) { lastRenderTime_.store(hostTime); }

    // Failures of the required keys, the envelope and fill are "Wrong type for Sequencer".
    static std::shared_ptr<Sequencer> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    struct OneClickPattern;

    void observeEnvelope();
    void setHasPendingChange(bool pending);
    float peekStepValue(int index) const;
    float sampleStep(int index);
    int safeActiveSteps() const { return safeActiveSteps_.load(std::memory_order_relaxed); }
    void applyPattern(const OneClickPattern& pattern, MinMaxValue* outputScale);
    void clearProbabilityLatch();

    // Render side first: copies and running state read by every frame.
    std::atomic<int> safeActiveSteps_{8};
    std::atomic<bool> isPaused_{false};
    std::atomic<TimeWrapper> timeWrapper_{TimeWrapper{TimeSource::time, TimeMultiplier::x1024}};
    std::atomic<int> safeCurrentStep_{0};
    std::atomic<int> safeSoloStep_{noSolo};
    std::atomic<bool> _renderHasPendingChange{false};
    bool restartRequested_ = false;
    bool lastRestartState_ = false;
    // The condition state is also reset by setters on the main thread: single atomic words.
    std::atomic<bool> didWrapLastFrame_{false};
    std::atomic<bool> lastConditionFired_{false};
    ADSRStage adsrStage_ = ADSRStage::idle;
    float positionOffset_ = 0;
    float renderedValue_ = 0;
    float adsrLevel_ = 0;
    float latchedVelocity_ = 0;
    float lastSampledAdjustedPosition_ = -1;
    int lastStep_ = 0;
    std::atomic<int64_t> cycleCount_{0};
    std::atomic<double> lastRenderTime_{0};
    std::atomic<float> displayPosition_{0};
    std::atomic<float> lastOutput_{0};
    double adsrLastTime_ = 0;
    // None until the first advance: frame numbers start at 0, so no number can stand for "never".
    std::optional<uint64_t> adsrLastFrame_;
    uint64_t restartDetectedOnFrame_ = UINT64_MAX;
    uint64_t stepTick_ = 0;
    TransportRestartWatch transportWatch_;
    uint32_t randomSeed_;
    // Per step: −1 not drawn in this loop, else the draw.
    std::vector<std::atomic<int8_t>> probabilityLatch_;
    std::vector<std::shared_ptr<SequencerStepValue>> stepValues_;

    static constexpr int noSolo = INT32_MIN;

    // Interface side.
    int activeSteps_ = 8;
    TimeSource timeSource_ = TimeSource::time;
    TimeMultiplier multiplier_ = TimeMultiplier::x1024;
    std::optional<int> soloStep_;
    bool quantizeChanges_ = true;
    bool hasPendingChange_ = false;
    Change pendingChange_;
    SequencerPlayhead playhead_;
    std::shared_ptr<BoolValue> fill_;
    std::shared_ptr<FloatValueSimple> gateLength_;
    std::shared_ptr<FloatValue> amount_;
    std::shared_ptr<FloatValueSimple> swing_;
    std::shared_ptr<BoolValue> restart_;
    std::shared_ptr<ADSREnvelope> envelope_;
    Subscription cancellables_;
};

template <>
struct Coding<Sequencer> {
    static std::string typeName() { return "Sequencer"; }
    static std::shared_ptr<Sequencer> decode(const Decoder& decoder) { return Sequencer::decode(decoder); }
    static void encode(Encoder& encoder, const Sequencer& sequencer) { sequencer.encode(encoder); }
};

}  // namespace quillora
