#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/modulation/TransferCurveMode.h"
#include "model/modulation/TransferCurvePoint.h"
#include "model/parameters/ISFParamScale.h"
#include "model/parameters/InteractableParameter.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/ParameterMappingCopyData.h"
#include "model/parameters/ParameterRenderCache.h"
#include "model/parameters/WorldReidentifiable.h"
#include "model/values/CombineOp.h"
#include "model/values/CombineRenderLayer.h"
#include "model/values/FloatValueRenderer.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class BoolValue;
class Chain;
class CombineLayer;
class KeyedDecodingContainer;
class MIDIParameterMappings;
class Project;
class SnapshotEditMark;
class TimelineAutomation;
class Track;
class TransferCurvePlayhead;

// The value behind every continuous parameter: the value set by hand, a mapping to a control
// source with its modulators, combine layers, a transfer curve and a shaper, evaluated once per
// frame on the render thread.
//
// Thread rules: observable members are set on the main thread; every render-side copy they
// feed is written through the render-side write rule (renderMutexWrite), and the frame
// evaluation reads only those copies. The render thread never sets an observable member: what
// a frame decides for the interface is posted to the main queue holding the value weakly.
class FloatValue : public MappableParameter,
                   public WorldReidentifiable,
                   public InteractableParameter,
                   public std::enable_shared_from_this<FloatValue> {
    struct Token {};

    // Render side, read and written by every frame evaluation, in the first cache line after
    // the bases: a frame of an unmapped value, or of one mapped to its LFO, reads no other line
    // of the value. frameScale_ and frameLFO_ mirror renderScale_ and _renderLFO, and the three
    // renderMap… fields the render cache's mapping; each is written where its original is, so
    // the frame reads neither the shared pointers nor the mapping record.
    alignas(64) MinMaxValue* frameScale_ = nullptr;
    LFOSlave* frameLFO_ = nullptr;
    std::atomic<float> renderedValue_;
    std::atomic<float> manualSmoothing_{0};
    std::atomic<float> combineBaseReadout_{0};
    bool isEvaluating_ = false;  // set during this value's own evaluation (see updateForFrame)
    bool isBeingBuilt_ = false;  // set while decoding: render copies are then written directly
    bool renderMapped_ = false;  // renderCache_.map is set
    bool cachedAutomationOverridden_ = false;
    bool pendingMidiOverride_ = false;
    bool _renderTransferCurveEnabled = false;
    std::atomic<bool> alwaysDisplayValue_{false};
    bool hasRenderCombineLayers_ = false;          // _renderCombineLayers is not empty
    bool hasRenderMappingEnabledInput_ = false;    // _renderMappingEnabledInput is set
    ParameterSource renderMapSource_ = ParameterSource::fader;
    bool renderMapDisplayValue_ = false;
    bool renderMapEnabled_ = false;
    // Its per-frame fields close the line; the mapping record follows.
    ParameterRenderCache<float> renderCache_;

public:
    static constexpr float sentinel = -999999.0f;
    static constexpr float changeThreshold = 1e-4f;
    static constexpr double uiUpdateInterval = 1.0 / 15.0;
    static constexpr float smoothingFloor = 0.001f;

    static std::shared_ptr<FloatValue> create(float value);
    FloatValue(Token, float value);
    ~FloatValue() override;
    FloatValue(const FloatValue&) = delete;
    FloatValue& operator=(const FloatValue&) = delete;

    // Identity: equality and hashing use the id alone.
    const UUID& id() const override { return id_; }
    void replaceId(const UUID& id) override { id_ = id; }
    friend bool operator==(const FloatValue& a, const FloatValue& b) { return a.id_ == b.id_; }

    std::optional<std::string> parameterName;

    // The mapping and its modulators (main thread).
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
    bool isLaserHSVParameter() const override { return laserHSVParameter_; }
    void setIsLaserHSVParameter(bool laser) { laserHSVParameter_ = laser; }
    const std::shared_ptr<MinMaxValue>& scale() const override { return scale_; }
    void setScale(std::shared_ptr<MinMaxValue> scale);

    int64_t quilloraListenerChannel() const { return quilloraListenerChannel_; }
    void setQuilloraListenerChannel(int64_t channel);

    // The short mapping label of the parameter row; none without a mapping.
    const std::optional<std::string>& mapDetailText() const { return mapDetailText_; }
    std::optional<std::string> makeMapDetailText() const;
    // Recomputes the label; announces only when it changed.
    void refreshMapDetailText();

    // Combine layers (main thread).
    const std::vector<std::shared_ptr<CombineLayer>>& combineLayers() const { return combineLayers_; }
    void setCombineLayers(std::vector<std::shared_ptr<CombineLayer>> layers);
    // None once the value has limits::maximumCombineLayers layers.
    std::shared_ptr<CombineLayer> addCombineLayer(CombineOp op, std::shared_ptr<FloatValue> input);
    void removeCombineLayer(const UUID& layerId);
    void removeAllCombineLayers();
    // The value whose combine layer has this value as its input.
    std::weak_ptr<FloatValue> combineParent;
    float combineReadout() const { return combineReadout_.load(std::memory_order_relaxed); }
    float combineBaseReadout() const { return combineBaseReadout_.load(std::memory_order_relaxed); }

    // Transfer curve (main thread).
    bool transferCurveEnabled() const { return transferCurveEnabled_; }
    void setTransferCurveEnabled(bool enabled);
    const std::vector<TransferCurvePoint>& transferCurvePoints() const { return transferCurvePoints_; }
    void setTransferCurvePoints(std::vector<TransferCurvePoint> points);
    TransferCurveMode transferCurveMode() const { return transferCurveMode_; }
    void setTransferCurveMode(TransferCurveMode mode);

    // Settings of the owner: set while it builds its parameters, before any frame reads them.
    std::optional<float> step;
    std::optional<std::vector<std::string>> stepLabels;
    std::function<std::string(float)> valueFormatter;
    std::optional<float> defaultValue;
    ISFParamScale isfScaling;
    float manualSmoothing() const { return manualSmoothing_.load(std::memory_order_relaxed); }
    void setManualSmoothing(float smoothing) { manualSmoothing_.store(smoothing, std::memory_order_relaxed); }
    bool alwaysDisplayValue() const { return alwaysDisplayValue_.load(std::memory_order_relaxed); }
    void setAlwaysDisplayValue(bool always) { alwaysDisplayValue_.store(always, std::memory_order_relaxed); }

    // Values.
    float inputValue() const { return inputValue_.load(std::memory_order_relaxed); }
    float manualValue() const { return manualValue_.load(std::memory_order_relaxed); }
    float renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }

    // Sets the value by hand from any thread: applied by the render-side write rule, shown by
    // the view mirror at once (main queue), with the mirror active until 0.05 s after the last set.
    void setValue(float value);
    // A set on a value that no other thread can reach yet (one being read or built): both sides
    // take it at once, so a save in the same turn writes it.
    void setValueWhileUnshared(float value);
    // The body of a set, on the render side of the rule.
    void applyValue(float value);
    // Main thread: the hand value as the interface assigns it; the render cache follows by the
    // render-side write rule and the view mirror is refreshed on the main queue.
    void setInputValue(float value);
    // Set-up by the owner: value and default at once on the calling thread.
    void setDefaultValue(float value);
    // Posts a set of the default (or of the current value when there is none).
    void resetToDefault();
    // Main thread: this value takes the other's value, settings, mapping and modulators (shared).
    void copyState(const FloatValue& source);

    // The mapping clipboard (main thread): everything that drives this value, as fresh objects;
    // none when the value is unmapped. Pasting installs fresh copies of the clipboard's objects.
    std::optional<ParameterMappingCopyData> makeMappingCopy(MIDIParameterMappings* midiManager) const;
    void applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager);

    float displayedValue() const;
    bool isMapped() const { return map_.has_value(); }
    bool isMappedOnRenderThread() const { return renderCache_.map.has_value(); }

    // The value in its shader range as text: the formatter, a step label, or "%.0f"/"%.2f".
    std::string formattedValue(float normalized) const;
    std::optional<std::string> renderedStepLabel() const;

    // Timeline override marks (main thread).
    bool automationOverridden() const { return automationOverridden_; }
    void markAutomationOverridden(uint64_t generation);
    void clearAutomationOverride();

    // Render thread, inside the render pass: the frame evaluation. Answers whether the value
    // changed; leaves the result in renderedValue.
    bool updateForFrame(Track* track, Project* project, Chain* chain);
    // Render thread, inside the render pass: updateForFrame for each value in order, fetching
    // values a few places ahead from memory so that their cache misses overlap instead of
    // following one another. Answers how many values changed.
    static size_t updateAllForFrame(std::span<const std::shared_ptr<FloatValue>> values, Track* track,
                                    Project* project, Chain* chain);
    // The value's own modulators for the frame (0 without one).
    float lfoValue(Track* track, Project* project, Chain* chain);
    float sequencerValue(Project* project);
    float loopRecorderValue(Track* track, Project* project, Chain* chain);

    // Render side, for owners and tests.
    const ParameterRenderCache<float>& renderCache() const { return renderCache_; }
    bool cachedAutomationOverridden() const { return cachedAutomationOverridden_; }
    uint64_t overrideSetAtGeneration() const { return overrideSetAtGeneration_.load(std::memory_order_relaxed); }
    bool pendingMidiOverride() const { return pendingMidiOverride_; }
    float smoothValue() const { return smoothValue_; }
    const std::shared_ptr<LFOSlave>& renderLFO() const { return _renderLFO; }
    const std::shared_ptr<Sequencer>& renderSequencer() const { return _renderSequencer; }
    const std::shared_ptr<LaserLFO>& renderLaserLFO() const { return _renderLaserLFO; }
    const std::shared_ptr<LoopRecorder>& renderLoopRecorder() const { return _renderLoopRecorder; }
    const std::shared_ptr<BoolValue>& renderMappingEnabledInput() const { return _renderMappingEnabledInput; }
    const std::vector<CombineRenderLayer>& renderCombineLayers() const { return _renderCombineLayers; }

    FloatValueRenderer& manValRender() { return *manValRender_; }
    SnapshotEditMark& snapshotEditMark() { return *snapshotEditMark_; }
    TransferCurvePlayhead& transferCurvePlayhead() { return *transferCurvePlayhead_; }

    // Stored form (snake-case keys). A failure after the object was opened is one
    // "Failed to decode FloatValue" type mismatch carrying the cause.
    static std::shared_ptr<FloatValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
    // The input of the only layer when it is an enabled multiply: the older attenuator's shape.
    std::shared_ptr<FloatValue> legacyAttenuatorInput() const;
    // Reads the older attenuator of a stored value as a combine layer.
    static std::shared_ptr<CombineLayer> migrateLegacyAttenuator(const KeyedDecodingContainer& container,
                                                                 const std::optional<ParameterSourceData>& map);
    // An independent copy: every value and layer at every level gets a fresh id.
    std::shared_ptr<FloatValue> deepCopy() const;

private:
    class Readers;

    void writeRenderSide(std::function<void(FloatValue&)> write);
    // The stored form; withLayers false leaves out the combine layers and their older form.
    void encodeFields(Encoder& encoder, bool withLayers) const;
    void wireCombineLayers();
    void syncRenderCombineLayers();
    void postRendererValue(float value);

    // The fetches a loop over many values starts ahead of a value, each stage once the one
    // before has brought the addresses it needs: the per-frame block; then the per-frame blocks
    // of its shaper and its LFO, and its combine block; then its list of layers; then the
    // per-frame blocks of the layers' inputs. Hints only, always inlined: as calls the compiler
    // sees functions without effects and drops them.
    [[gnu::always_inline]] void prefetchForFrame() const { __builtin_prefetch(&frameScale_); }
    inline void prefetchModulatorsForFrame() const;
    inline void prefetchCombineLayerListForFrame() const;
    inline void prefetchCombineInputsForFrame() const;
    // The frame evaluation itself, inlined into updateForFrame and into the loop of
    // updateAllForFrame, which spares a call per value; the loop fetches the modulators itself.
    inline bool evaluateForFrame(Track* track, Project* project, Chain* chain, bool modulatorsFetched);

    // Render-side writers of a copy together with its mirror in the per-frame block.
    void setRenderScale(std::shared_ptr<MinMaxValue> scale);
    void setRenderLFO(std::shared_ptr<LFOSlave> lfo);
    void setRenderMap(const std::optional<ParameterSourceData>& map);

    std::optional<float> automationValue(Project& project, TimelineAutomation& timeline);
    void noteControllerOverride(Project& project, TimelineAutomation& timeline);
    void expireOverride();
    void recordAutomation(TimelineAutomation& timeline, float value);
    inline float evaluateSource(Track* track, Project* project, Chain* chain);
    float smoothManualValue(float target, bool unmapped);
    inline float sourceValue(Track* track, Project* project, Chain* chain);
    void viewUpdate(float value);
    void automationViewUpdate(float value);

    // Render side read only by some evaluations (smoothing, combine layers, curve, views,
    // timeline, modulator callbacks); the per-frame block is at the top of the class. The
    // combine block comes first on a line of its own, so that one fetch brings what a value
    // with layers or a switch input reads besides its per-frame block.
    alignas(64) std::vector<CombineRenderLayer> _renderCombineLayers;
    std::atomic<float> combineReadout_{0};
    float smoothValue_;
    std::shared_ptr<BoolValue> _renderMappingEnabledInput;
    TransferCurveMode _renderTransferCurveMode = TransferCurveMode::linear;
    double lastUIUpdateTime_ = 0;
    std::shared_ptr<MinMaxValue> renderScale_;
    std::shared_ptr<LFOSlave> _renderLFO;
    std::shared_ptr<Sequencer> _renderSequencer;
    std::shared_ptr<LoopRecorder> _renderLoopRecorder;
    std::shared_ptr<FloatValueRenderer> manValRender_;
    UUID id_ = UUID::random();
    std::vector<TransferCurvePoint> _renderTransferCurvePoints;  // kept sorted by input
    std::shared_ptr<LaserLFO> _renderLaserLFO;
    std::atomic<uint64_t> overrideSetAtGeneration_{0};

    // Interface side.
    std::optional<std::string> mapDetailText_;
    Subscription _lfoChangeCancellable;
    Subscription _seqChangeCancellable;
    std::optional<ParameterSourceData> map_;
    int64_t quilloraListenerChannel_ = 1;
    std::shared_ptr<LFOSlave> lfo_;
    std::shared_ptr<Sequencer> sequencer_;
    std::shared_ptr<LaserLFO> laserLFO_;
    std::shared_ptr<LoopRecorder> loopRecorder_;
    std::vector<std::shared_ptr<CombineLayer>> combineLayers_;
    std::shared_ptr<BoolValue> mappingEnabledInput_;
    bool transferCurveEnabled_ = false;
    std::vector<TransferCurvePoint> transferCurvePoints_;
    TransferCurveMode transferCurveMode_ = TransferCurveMode::linear;
    bool laserHSVParameter_ = false;
    bool automationOverridden_ = false;
    std::shared_ptr<MinMaxValue> scale_;
    std::atomic<float> inputValue_;
    std::atomic<float> manualValue_{0};
    // The renderer-value post: the latest value and whether a post is waiting to carry it.
    std::atomic<float> postedRendererValue_{0};
    std::atomic<bool> rendererPostPending_{false};
    std::shared_ptr<TransferCurvePlayhead> transferCurvePlayhead_;
    std::shared_ptr<SnapshotEditMark> snapshotEditMark_;
};

template <>
struct Coding<FloatValue> {
    static std::string typeName() { return "FloatValue"; }
    static std::shared_ptr<FloatValue> decode(const Decoder& decoder) { return FloatValue::decode(decoder); }
    static void encode(Encoder& encoder, const FloatValue& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::FloatValue> {
    size_t operator()(const quillora::FloatValue& value) const noexcept { return std::hash<quillora::UUID>()(value.id()); }
};
