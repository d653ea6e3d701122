#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/parameters/InteractableParameter.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/ParameterMappingCopyData.h"
#include "model/parameters/ParameterRenderCache.h"
#include "model/parameters/WorldReidentifiable.h"
#include "platform/coding/StoredLimits.h"
#include "model/sources/TransportRestartWatch.h"
#include "model/values/BoolHitGate.h"
#include "model/values/BoolValueRenderer.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class Chain;
class MIDIParameterMappings;
class Project;
class Track;

// The value behind an on/off switch. Set by hand, or driven by a mapping (with the same
// modulators as a float value) through a threshold, a hit gate or momentary pulses, a frame
// delay and inversion, evaluated once per frame on the render thread.
//
// Thread rules as for FloatValue: observable members on the main thread, their render-side
// copies through the render-side write rule, the frame evaluation reading only those copies
// and posting what it decides for the interface to the main queue, holding the value weakly.
class BoolValue : public MappableParameter,
                  public WorldReidentifiable,
                  public InteractableParameter,
                  public std::enable_shared_from_this<BoolValue> {
    struct Token {};

public:
    // The longest delay the render side applies (about 18 minutes at 60 fps).
    static constexpr int64_t maximumDelayFrames = limits::maximumDelayFrames;

    static std::shared_ptr<BoolValue> create(bool on);
    BoolValue(Token, bool on);
    ~BoolValue() override;
    BoolValue(const BoolValue&) = delete;
    BoolValue& operator=(const BoolValue&) = delete;

    const UUID& id() const override { return id_; }
    void replaceId(const UUID& id) override { id_ = id; }
    friend bool operator==(const BoolValue& a, const BoolValue& b) { return a.id_ == b.id_; }

    std::optional<std::string> parameterName;

    // The state the user set (main thread).
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // The user's click: flips the state and makes the next frame count as a change.
    void toggle();
    // Posts a set of the default state (off without one).
    void resetToDefault();
    // True from a toggle until 0.05 s after the last one.
    bool didChange() const { return didChange_; }
    std::optional<bool> defaultValue;

    // Mapping hooks (main thread).
    const std::optional<ParameterSourceData>& map() const override { return map_; }
    void setMap(std::optional<ParameterSourceData> map) override;
    const std::shared_ptr<LFOSlave>& lfo() const override { return lfo_; }
    void setLfo(std::shared_ptr<LFOSlave> lfo) override;
    const std::shared_ptr<Sequencer>& sequencer() const override { return sequencer_; }
    void setSequencer(std::shared_ptr<Sequencer> sequencer) override;
    const std::shared_ptr<LaserLFO>& laserLFO() const override { return laserLFO_; }
    void setLaserLFO(std::shared_ptr<LaserLFO> laserLFO) override;
    const std::shared_ptr<LoopRecorder>& loopRecorder() const override { return loopRecorder_; }
    void setLoopRecorder(std::shared_ptr<LoopRecorder> loopRecorder) override;
    const std::shared_ptr<BoolValue>& mappingEnabledInput() const { return mappingEnabledInput_; }
    void setMappingEnabledInput(std::shared_ptr<BoolValue> input);
    bool isLaserHSVParameter() const override { return false; }
    // Offered to the mapping interface; the frame evaluation does not apply it.
    const std::shared_ptr<MinMaxValue>& scale() const override { return scale_; }

    // Shaping of a mapped switch (main thread; render copies through the write rule).
    float threshold() const { return threshold_.load(std::memory_order_relaxed); }
    void setThreshold(float threshold) { threshold_.store(threshold, std::memory_order_relaxed); }
    bool invertOutput() const { return invertOutput_; }
    void setInvertOutput(bool invert);
    int64_t delayFrames() const { return delayFrames_; }
    void setDelayFrames(int64_t frames);
    const BoolHitGate& hitGate() const { return hitGate_; }
    void setHitGate(BoolHitGate gate);
    void resetHitIndex();
    // Momentary mode: a mapped switch gives one-frame pulses, an unmapped one releases itself.
    // Set by the owner after creation; not stored.
    bool isMomentary = false;

    bool isMapped() const { return map_.has_value(); }
    bool isMappedOnRenderThread() const { return renderCache_.map.has_value(); }

    // The mapping clipboard (main thread).
    std::optional<ParameterMappingCopyData> makeMappingCopy(MIDIParameterMappings* midiManager) const;
    void applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager);

    // Render thread, inside the render pass: the frame evaluation. Answers whether the switch
    // counts as changed; leaves its output in cachedRenderValue and as 1 or 0 in float.
    bool updateForFrame(Track* track, Project* project);
    bool updateForFrame(Track* track, Project* project, Chain* chain);
    float sourceValue(Track* track, Project* project);
    float lfoValue(Track* track, Project* project);
    float sequencerValue(Project* project);
    float loopRecorderValue(Track* track, Project* project);
    Sequencer* sequencerForMap(const ParameterSourceData& map, Project* project) const;
    bool rollHitGate();
    bool applyHitGate(bool input);

    // Render side.
    bool cachedRenderValue() const { return cachedRenderValue_.load(std::memory_order_relaxed); }
    float floatValue() const { return float_.load(std::memory_order_relaxed); }
    float lastMappedFloatValue() const { return lastMappedFloatValue_.load(std::memory_order_relaxed); }
    const ParameterRenderCache<bool>& renderCache() const { return renderCache_; }
    bool forceNextDirty() const { return forceNextDirty_.load(std::memory_order_relaxed); }
    int64_t hitIndex() const { return hitIndex_; }
    const std::vector<bool>& delayBuffer() const { return delayBuffer_; }
    bool cachedInvertOutput() const { return cachedInvertOutput_; }
    int64_t cachedDelayFrames() const { return cachedDelayFrames_; }
    const BoolHitGate& cachedHitGate() const { return cachedHitGate_; }
    const std::shared_ptr<LFOSlave>& renderLFO() const { return _renderLFO; }
    const std::shared_ptr<Sequencer>& renderSequencer() const { return _renderSequencer; }
    const std::shared_ptr<LaserLFO>& renderLaserLFO() const { return _renderLaserLFO; }
    const std::shared_ptr<LoopRecorder>& renderLoopRecorder() const { return _renderLoopRecorder; }

    BoolValueRenderer& boolRenderer() { return *boolRenderer_; }

    // Stored form: "is_on" is required; any failure after the object was opened is one
    // "Failed to decode BoolValue" type mismatch carrying the cause.
    static std::shared_ptr<BoolValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    class Readers;

    void writeRenderSide(std::function<void(BoolValue&)> write);

    UUID id_ = UUID::random();
    ParameterRenderCache<bool> renderCache_;
    std::shared_ptr<BoolValueRenderer> boolRenderer_;
    bool isOn_;
    std::optional<ParameterSourceData> map_;
    std::shared_ptr<LFOSlave> lfo_;
    std::shared_ptr<LFOSlave> _renderLFO;
    std::shared_ptr<Sequencer> sequencer_;
    std::shared_ptr<Sequencer> _renderSequencer;
    std::shared_ptr<LaserLFO> laserLFO_;
    std::shared_ptr<LaserLFO> _renderLaserLFO;
    std::shared_ptr<LoopRecorder> loopRecorder_;
    std::shared_ptr<LoopRecorder> _renderLoopRecorder;
    std::shared_ptr<BoolValue> mappingEnabledInput_;
    std::shared_ptr<BoolValue> _renderMappingEnabledInput;
    bool didChange_ = false;
    std::atomic<bool> cachedRenderValue_;
    std::atomic<bool> forceNextDirty_{false};
    std::atomic<float> float_;
    std::shared_ptr<MinMaxValue> scale_;
    std::atomic<float> threshold_{0.5f};
    bool invertOutput_ = false;
    bool cachedInvertOutput_ = false;
    int64_t delayFrames_ = 0;
    int64_t cachedDelayFrames_ = 0;
    std::vector<bool> delayBuffer_;
    int64_t delayWriteIndex_ = 0;
    BoolHitGate hitGate_;
    BoolHitGate cachedHitGate_;
    int64_t hitIndex_ = 0;
    TransportRestartWatch transportWatch_;
    bool gateWasActive_ = false;
    bool gateLatchedOpen_ = false;
    std::atomic<float> lastMappedFloatValue_{0};
    bool momentaryFired_ = false;
    uint64_t lastSeenSequencerStepTick_ = 0;
    bool isBeingBuilt_ = false;
    bool isEvaluating_ = false;
};

template <>
struct Coding<BoolValue> {
    static std::string typeName() { return "BoolValue"; }
    static std::shared_ptr<BoolValue> decode(const Decoder& decoder) { return BoolValue::decode(decoder); }
    static void encode(Encoder& encoder, const BoolValue& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::BoolValue> {
    size_t operator()(const quillora::BoolValue& value) const noexcept { return std::hash<quillora::UUID>()(value.id()); }
};
