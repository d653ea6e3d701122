#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "model/modulation/LFOClockMode.h"
#include "model/modulation/LFOType.h"
#include "model/modulation/TimeWrapper.h"
#include "model/modulation/TriggerStepSize.h"
#include "model/sources/TransportRestartWatch.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class FloatValue;
class FloatValueSimple;
class Project;
class Track;

// The low-frequency oscillator of a mapped value (and of a global LFO): a phase from the time
// base, from wall-clock seconds or from trigger edges, plus an offset, shaped by a waveform.
// Settings are set on the main thread and copied at once into single-word render copies; the
// render thread keeps the running state.
class LFOSlave : public ObservableObject, public std::enable_shared_from_this<LFOSlave> {
    struct Token {};

    // Render side first, in the first cache line after the bases: render copies and the
    // running state a synced, sample-and-hold or triggered evaluation reads and writes. The
    // free mode's clock follows in the next line. renderPhaseOffset_ mirrors the phase
    // offset's ranged render input, written by the offset's own render-side writes, so that an
    // evaluation does not visit the offset object.
    alignas(64) std::atomic<LFOType> renderType_;
    std::atomic<LFOClockMode> renderClockMode_{LFOClockMode::synced};
    std::atomic<TriggerStepSize> triggerStepSize_{TriggerStepSize::fourth};
    std::atomic<TimeWrapper> timeWrapper_{TimeWrapper{TimeSource::time, TimeMultiplier::x16}};
    bool sampledCurrent_ = false;
    bool triggerFired_ = false;
    std::atomic<float> renderPhaseOffset_{0};
    int64_t sampleIndex_ = 0;
    TransportRestartWatch transportWatch_;
    float renderedValue_ = 0;
    uint32_t randomSeed_;
    std::atomic<float> triggerThreshold_{0.5f};
    std::atomic<float> triggerSmoothing_{0};
    float lastTriggerValue_ = 0;
    float triggerTargetPhase_ = 0;
    float triggerCurrentPhase_ = 0;
    std::atomic<float> renderFreeSpeed_{1};
    float freePhase_ = 0;
    double lastFreeTime_ = 0;
    int64_t triggerStepCount_ = 0;

public:
    static std::shared_ptr<LFOSlave> create(LFOType type);
    LFOSlave(Token, LFOType type);
    ~LFOSlave() override;

    UUID id = UUID::random();

    // Settings (main thread); each announces and writes its render copy.
    LFOType type() const { return type_; }
    void setType(LFOType type);
    TimeSource timeSource() const { return timeSource_; }
    void setTimeSource(TimeSource source);
    TimeMultiplier multiplier() const { return multiplier_; }
    void setMultiplier(TimeMultiplier multiplier);
    LFOClockMode clockMode() const { return clockMode_; }
    void setClockMode(LFOClockMode mode);
    float freeSpeed() const { return freeSpeed_; }
    void setFreeSpeed(float speed);
    float triggerThreshold() const { return triggerThreshold_.load(std::memory_order_relaxed); }
    void setTriggerThreshold(float threshold);
    TriggerStepSize triggerStepSize() const { return triggerStepSize_.load(std::memory_order_relaxed); }
    void setTriggerStepSize(TriggerStepSize size);
    float triggerSmoothing() const { return triggerSmoothing_.load(std::memory_order_relaxed); }
    void setTriggerSmoothing(float smoothing);

    // Phase offset in cycles, −1 to 1 (its input 0.5 is no offset).
    FloatValueSimple& phaseOffset() { return *phaseOffset_; }
    // The trigger signal of the triggered mode, itself mappable.
    const std::shared_ptr<FloatValue>& triggerSource() const { return triggerSource_; }

    // Render copies.
    LFOType renderType() const { return renderType_.load(std::memory_order_relaxed); }
    LFOClockMode renderClockMode() const { return renderClockMode_.load(std::memory_order_relaxed); }
    TimeWrapper timeWrapper() const { return timeWrapper_.load(std::memory_order_relaxed); }

    // Render thread: the trigger step of the frame (only in triggered mode).
    void updateTrigger(Track* track, Project* project, Chain* chain);
    // Render thread: the output at clock value t (0 without a project).
    float evaluate(float t);
    // A hint for loops over many values: starts fetching what evaluate reads. Always inlined, or
    // the compiler drops the call as one without effects.
    [[gnu::always_inline]] void prefetchForFrame() const { __builtin_prefetch(&renderType_); }

    float renderedValue() const { return renderedValue_; }
    int64_t triggerStepCount() const { return triggerStepCount_; }
    uint32_t randomSeed() const { return randomSeed_; }

    // Failures other than opening the object are "Wrong type for LLFO".
    static std::shared_ptr<LFOSlave> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    // Keeps renderPhaseOffset_ following the phase offset's render side.
    void watchPhaseOffset();
    inline void checkTransportRestart();  // defined in the source, where alone it is called
    float random(int64_t n) const;
    float sampleHold(float phase);

    std::shared_ptr<FloatValueSimple> phaseOffset_;
    std::shared_ptr<FloatValue> triggerSource_;

    // Interface side.
    LFOType type_;
    TimeSource timeSource_ = TimeSource::time;
    TimeMultiplier multiplier_ = TimeMultiplier::x16;
    LFOClockMode clockMode_ = LFOClockMode::synced;
    float freeSpeed_ = 1;
};

template <>
struct Coding<LFOSlave> {
    static std::string typeName() { return "LFOSlave"; }
    static std::shared_ptr<LFOSlave> decode(const Decoder& decoder) { return LFOSlave::decode(decoder); }
    static void encode(Encoder& encoder, const LFOSlave& lfo) { lfo.encode(encoder); }
};

}  // namespace quillora
