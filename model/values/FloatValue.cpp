#include "model/values/FloatValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/TransferCurve.h"
#include "model/modulation/TransferCurvePlayhead.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/project/Project.h"
#include "model/sources/ControlInputLabels.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/OSCValueTable.h"
#include "model/sources/TimelineAutomation.h"
#include "model/values/BoolValue.h"
#include "model/values/CombineLayer.h"
#include "model/values/KeyedDebouncer.h"
#include "model/values/MappingModulators.h"
#include "model/values/MappingSourceDecoding.h"
#include "model/values/SnapshotEditMark.h"
#include "platform/coding/StoredLists.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

std::string upperCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The label of a step index, when the value has labels and a step and the index is one of them.
std::optional<std::string> stepLabel(const FloatValue& value, float ranged) {
    if (!value.stepLabels || !value.step || !(*value.step > 0)) return std::nullopt;
    double index = std::round((static_cast<double>(ranged) - value.isfScaling.min) / *value.step);
    if (!std::isfinite(index) || index < 0 || index > static_cast<double>(value.stepLabels->size()) - 1)
        return std::nullopt;
    return (*value.stepLabels)[static_cast<size_t>(index)];
}

}  // namespace

// The value's own modulators, bound to the frame being evaluated.
class FloatValue::Readers final : public MappingModulatorReaders {
public:
    Readers(FloatValue& value, Track* track, Project* project, Chain* chain)
        : value_(value), track_(track), project_(project), chain_(chain) {}
    float lfoValue() override { return value_.lfoValue(track_, project_, chain_); }
    float sequencerValue() override { return value_.sequencerValue(project_); }
    float loopRecorderValue() override { return value_.loopRecorderValue(track_, project_, chain_); }

private:
    FloatValue& value_;
    Track* track_;
    Project* project_;
    Chain* chain_;
};

std::shared_ptr<FloatValue> FloatValue::create(float value) { return std::make_shared<FloatValue>(Token{}, value); }

FloatValue::FloatValue(Token, float value)
    : renderedValue_(value),
      defaultValue(value),
      smoothValue_(value),
      renderScale_(MinMaxValue::create()),
      manValRender_(std::make_shared<FloatValueRenderer>(value)),
      scale_(renderScale_),
      inputValue_(value),
      transferCurvePlayhead_(std::make_shared<TransferCurvePlayhead>()),
      snapshotEditMark_(std::make_shared<SnapshotEditMark>()) {
    frameScale_ = renderScale_.get();
    renderCache_.value = value;
    renderCache_.needsUpdate = false;
    renderCache_.lastRenderedValue = infinity;
}

FloatValue::~FloatValue() = default;

void FloatValue::writeRenderSide(std::function<void(FloatValue&)> write) {
    if (isBeingBuilt_) {
        write(*this);
        return;
    }
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)] {
        if (auto self = weak.lock()) write(*self);
    });
}

void FloatValue::setRenderScale(std::shared_ptr<MinMaxValue> scale) {
    frameScale_ = scale.get();
    renderScale_ = std::move(scale);
}

void FloatValue::setRenderLFO(std::shared_ptr<LFOSlave> lfo) {
    frameLFO_ = lfo.get();
    _renderLFO = std::move(lfo);
}

void FloatValue::setRenderMap(const std::optional<ParameterSourceData>& map) {
    renderCache_.map = map;
    renderMapped_ = map.has_value();
    renderMapSource_ = map ? map->source : ParameterSource::fader;
    renderMapDisplayValue_ = map && map->displayValue;
    renderMapEnabled_ = map && map->mappingEnabled;
}

void FloatValue::postRendererValue(float value) {
    // One post waits at a time and carries the latest value when it runs: a frame that writes
    // many values (a fade) posts once per value, not once per write.
    postedRendererValue_.store(value, std::memory_order_release);
    if (rendererPostPending_.exchange(true, std::memory_order_acq_rel)) return;
    MainQueue::async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->rendererPostPending_.store(false, std::memory_order_seq_cst);
        self->manValRender_->setValue(self->postedRendererValue_.load(std::memory_order_acquire));
    });
}

// MARK: Mapping hooks

void FloatValue::setMap(std::optional<ParameterSourceData> map) {
    objectWillChange.emit();
    map_ = std::move(map);
    writeRenderSide([map = map_](FloatValue& self) {
        self.setRenderMap(map);
        self.renderCache_.needsUpdate = false;
    });
    if (map_) createModulatorsIfNeeded(*this, *map_);
    mapDetailText_ = makeMapDetailText();
}

void FloatValue::setLfo(std::shared_ptr<LFOSlave> lfo) {
    objectWillChange.emit();
    lfo_ = std::move(lfo);
    writeRenderSide([lfo = lfo_](FloatValue& self) { self.setRenderLFO(lfo); });
    _lfoChangeCancellable = Subscription();
    if (lfo_) {
        // The announcement comes before the change: the label is rebuilt on the next turn.
        _lfoChangeCancellable = Subscription(lfo_->objectWillChange.connect([weak = weak_from_this()] {
            MainQueue::async([weak] {
                if (auto self = weak.lock()) self->refreshMapDetailText();
            });
        }));
    }
    mapDetailText_ = makeMapDetailText();
}

void FloatValue::setSequencer(std::shared_ptr<Sequencer> sequencer) {
    objectWillChange.emit();
    sequencer_ = std::move(sequencer);
    writeRenderSide([sequencer = sequencer_](FloatValue& self) { self._renderSequencer = sequencer; });
    _seqChangeCancellable = Subscription();
    if (sequencer_) {
        _seqChangeCancellable = Subscription(sequencer_->objectWillChange.connect([weak = weak_from_this()] {
            MainQueue::async([weak] {
                if (auto self = weak.lock()) self->refreshMapDetailText();
            });
        }));
    }
    mapDetailText_ = makeMapDetailText();
}

void FloatValue::setLaserLFO(std::shared_ptr<LaserLFO> laserLFO) {
    objectWillChange.emit();
    laserLFO_ = std::move(laserLFO);
    writeRenderSide([laserLFO = laserLFO_](FloatValue& self) { self._renderLaserLFO = laserLFO; });
}

void FloatValue::setLoopRecorder(std::shared_ptr<LoopRecorder> loopRecorder) {
    objectWillChange.emit();
    loopRecorder_ = std::move(loopRecorder);
    writeRenderSide([recorder = loopRecorder_](FloatValue& self) { self._renderLoopRecorder = recorder; });
}

void FloatValue::setMappingEnabledInput(std::shared_ptr<BoolValue> input) {
    objectWillChange.emit();
    mappingEnabledInput_ = std::move(input);
    writeRenderSide([input = mappingEnabledInput_](FloatValue& self) {
        self.hasRenderMappingEnabledInput_ = input != nullptr;
        self._renderMappingEnabledInput = input;
    });
}

void FloatValue::setScale(std::shared_ptr<MinMaxValue> scale) {
    if (!scale) scale = MinMaxValue::create();
    scale_ = std::move(scale);
    writeRenderSide([scale = scale_](FloatValue& self) { self.setRenderScale(scale); });
}

void FloatValue::setQuilloraListenerChannel(int64_t channel) {
    objectWillChange.emit();
    quilloraListenerChannel_ = channel;
}

void FloatValue::setTransferCurveEnabled(bool enabled) {
    objectWillChange.emit();
    transferCurveEnabled_ = enabled;
    writeRenderSide([enabled](FloatValue& self) { self._renderTransferCurveEnabled = enabled; });
}

void FloatValue::setTransferCurvePoints(std::vector<TransferCurvePoint> points) {
    objectWillChange.emit();
    transferCurvePoints_ = std::move(points);
    // Sorted once here, so that the frame evaluates the curve without sorting a copy.
    writeRenderSide([sorted = TransferCurve::sorted(transferCurvePoints_)](FloatValue& self) mutable {
        self._renderTransferCurvePoints.swap(sorted);
    });
}

void FloatValue::setTransferCurveMode(TransferCurveMode mode) {
    objectWillChange.emit();
    transferCurveMode_ = mode;
    writeRenderSide([mode](FloatValue& self) { self._renderTransferCurveMode = mode; });
}

// MARK: Combine layers

void FloatValue::setCombineLayers(std::vector<std::shared_ptr<CombineLayer>> layers) {
    objectWillChange.emit();
    combineLayers_ = std::move(layers);
    wireCombineLayers();
}

void FloatValue::wireCombineLayers() {
    for (const auto& layer : combineLayers_) {
        layer->onRenderStateChange = [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->syncRenderCombineLayers();
        };
        layer->input()->combineParent = weak_from_this();
    }
    syncRenderCombineLayers();
}

void FloatValue::syncRenderCombineLayers() {
    std::vector<CombineRenderLayer> layers;
    layers.reserve(combineLayers_.size());
    for (const auto& layer : combineLayers_)
        if (layer->enabled()) layers.push_back({layer->op(), layer->input()});
    writeRenderSide([layers = std::move(layers)](FloatValue& self) mutable {
        self.hasRenderCombineLayers_ = !layers.empty();
        self._renderCombineLayers.swap(layers);
    });
}

std::shared_ptr<CombineLayer> FloatValue::addCombineLayer(CombineOp op, std::shared_ptr<FloatValue> input) {
    // A reader keeps no more layers than this: a value never holds more than it can store.
    if (combineLayers_.size() >= limits::maximumCombineLayers) return nullptr;
    auto layer = std::make_shared<CombineLayer>(op, std::move(input), true);
    auto layers = combineLayers_;
    layers.push_back(layer);
    setCombineLayers(std::move(layers));
    return layer;
}

void FloatValue::removeCombineLayer(const UUID& layerId) {
    auto layers = combineLayers_;
    std::erase_if(layers, [&](const std::shared_ptr<CombineLayer>& layer) { return layer->id == layerId; });
    setCombineLayers(std::move(layers));
}

void FloatValue::removeAllCombineLayers() {
    if (combineLayers_.empty()) return;
    setCombineLayers({});
}

// MARK: Mapping label

std::optional<std::string> FloatValue::makeMapDetailText() const {
    if (!map_) return std::nullopt;
    const ParameterSourceData& mapping = *map_;
    switch (mapping.source) {
        case ParameterSource::lfo:
            if (!lfo_) return std::nullopt;
            return upperCased(trimmed(barsLabel(lfo_->multiplier())) + " | " + std::string(waveformName(lfo_->type())));
        case ParameterSource::sequencer:
            if (!sequencer_) return std::nullopt;
            return upperCased(std::to_string(sequencer_->activeSteps()) + " STEPS | " +
                              trimmed(barsLabel(sequencer_->multiplier())));
        case ParameterSource::artnet:
            if (!mapping.artnetColor) return upperCased(ControlInputLabels::artNetChannelLabel(mapping.channel));
            return upperCased(ControlInputLabels::artNetChannelLabel(mapping.channel + mapping.artnetColor->component) +
                              " | " +
                              std::string(ArtNetColorBinding::componentName(mapping.artnetColor->model,
                                                                            mapping.artnetColor->component)));
        case ParameterSource::audioLow: return "BASS";
        case ParameterSource::audioHigh: return "MID";
        case ParameterSource::audioRange3: return "HIGH";
        case ParameterSource::audio: return "BAND " + std::to_string(mapping.channel + 1);
        case ParameterSource::osc: {
            if (!mapping.oscAddress) return std::nullopt;
            std::string label = *mapping.oscAddress;
            std::string_view prefix = OSCValueTable::dovuValuePrefix;
            for (size_t at = label.find(prefix); at != std::string::npos; at = label.find(prefix, at + 3))
                label.replace(at, prefix.size(), "CH ");
            return label;
        }
        case ParameterSource::zid: return upperCased(ControlInputLabels::djDeckChannelLabel(mapping.channel));
        case ParameterSource::transport: return mapping.channel == 1 ? "START" : "STOP";
        case ParameterSource::rhythm:
        case ParameterSource::rhythmDominant:
            if (mapping.channel == 1) return "SNARE";
            if (mapping.channel == 2) return "HIHAT";
            return "KICK";
        default: return std::nullopt;
    }
}

void FloatValue::refreshMapDetailText() {
    std::optional<std::string> label = makeMapDetailText();
    if (label == mapDetailText_) return;
    objectWillChange.emit();
    mapDetailText_ = std::move(label);
}

// MARK: Values

void FloatValue::setValue(float value) {
    bool mappedToMIDI = map_ && map_->source == ParameterSource::midi;
    auto write = [value, mappedToMIDI](FloatValue& self) {
        self.applyValue(value);
        self.renderCache_.needsUpdate = true;
        self.renderCache_.lastRenderedValue = sentinel;
        if (mappedToMIDI) self.pendingMidiOverride_ = true;
    };
    // Inside a frame the write applies at once; no closure is built for it.
    if (isInRenderPass()) {
        write(*this);
    } else {
        renderMutexWrite([weak = weak_from_this(), write] {
            if (auto self = weak.lock()) write(*self);
        });
    }
    MainQueue::async([weak = weak_from_this(), value] {
        auto self = weak.lock();
        if (!self) return;
        FloatValueRenderer& renderer = *self->manValRender_;
        renderer.setValue(value);
        if (!renderer.isActive()) renderer.setIsActive(true, 1);
        KeyedDebouncer::shared().debounce(self->id_.uuidString(), 0.05, [weak] {
            if (auto value = weak.lock()) value->manValRender_->setIsActive(false, 1);
        });
    });
}

void FloatValue::setValueWhileUnshared(float value) {
    applyValue(value);
    renderCache_.needsUpdate = true;
    renderCache_.lastRenderedValue = sentinel;
    if (map_ && map_->source == ParameterSource::midi) pendingMidiOverride_ = true;
}

void FloatValue::applyValue(float value) {
    if (!renderMapped_ && manualSmoothing() == 0) renderedValue_.store(value, std::memory_order_relaxed);
    inputValue_.store(value, std::memory_order_relaxed);
    renderCache_.value = value;
    renderCache_.needsUpdate = false;
    // The post also brings the mirror the manual value shown by views.
    postRendererValue(value);
    float manual = manualValue();
    if (std::fabs(manual - value) > changeThreshold) manualValue_.store(value, std::memory_order_relaxed);
}

void FloatValue::setInputValue(float value) {
    inputValue_.store(value, std::memory_order_relaxed);
    writeRenderSide([value](FloatValue& self) {
        self.renderCache_.value = value;
        self.renderCache_.needsUpdate = false;
    });
    postRendererValue(value);
}

void FloatValue::setDefaultValue(float value) {
    defaultValue = value;
    inputValue_.store(value, std::memory_order_relaxed);
    renderCache_.value = value;
    renderCache_.needsUpdate = false;
    renderedValue_.store(value, std::memory_order_relaxed);
    smoothValue_ = value;
    manValRender_->setValue(value);
}

void FloatValue::resetToDefault() {
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->setValue(self->defaultValue.value_or(self->inputValue()));
    });
}

void FloatValue::copyState(const FloatValue& source) {
    setValue(source.inputValue());
    defaultValue = source.defaultValue;
    isfScaling = source.isfScaling;
    setScale(source.scale_);
    setQuilloraListenerChannel(source.quilloraListenerChannel_);
    setManualSmoothing(source.manualSmoothing());
    setTransferCurveEnabled(source.transferCurveEnabled_);
    setTransferCurvePoints(source.transferCurvePoints_);
    setTransferCurveMode(source.transferCurveMode_);
    setMap(source.map_);
    setLfo(source.lfo_);
    setSequencer(source.sequencer_);
    setLaserLFO(source.laserLFO_);
    setLoopRecorder(source.loopRecorder_);
    setCombineLayers(source.combineLayers_);
    setMappingEnabledInput(source.mappingEnabledInput_);
    writeRenderSide([weakSource = std::weak_ptr<const FloatValue>(source.weak_from_this())](FloatValue& self) {
        auto source = weakSource.lock();
        if (!source) return;
        self.hasRenderMappingEnabledInput_ = source->_renderMappingEnabledInput != nullptr;
        self._renderMappingEnabledInput = source->_renderMappingEnabledInput;
    });
}

float FloatValue::displayedValue() const {
    if (map_ && map_->displayValue) return manValRender_->value();
    return inputValue();
}

std::string FloatValue::formattedValue(float normalized) const {
    float ranged = isfScaling.min + (isfScaling.max - isfScaling.min) * normalized;
    if (valueFormatter) return valueFormatter(ranged);
    if (auto label = stepLabel(*this, ranged)) return *label;
    return printed(std::fabs(ranged) >= 100 ? "%.0f" : "%.2f", ranged);
}

std::optional<std::string> FloatValue::renderedStepLabel() const {
    return stepLabel(*this, isfScaling.min + (isfScaling.max - isfScaling.min) * renderedValue());
}

void FloatValue::markAutomationOverridden(uint64_t generation) {
    if (automationOverridden_) return;
    automationOverridden_ = true;
    overrideSetAtGeneration_.store(generation, std::memory_order_relaxed);
    writeRenderSide([](FloatValue& self) { self.cachedAutomationOverridden_ = true; });
}

void FloatValue::clearAutomationOverride() {
    if (!automationOverridden_) return;
    automationOverridden_ = false;
    writeRenderSide([](FloatValue& self) { self.cachedAutomationOverridden_ = false; });
}

// MARK: Frame evaluation

[[gnu::always_inline]] inline void FloatValue::prefetchModulatorsForFrame() const {
    if (!renderMapped_) return;
    frameScale_->prefetchForFrame();
    if (frameLFO_) frameLFO_->prefetchForFrame();
    if (hasRenderCombineLayers_ || hasRenderMappingEnabledInput_) __builtin_prefetch(&_renderCombineLayers);
}

// The layer stages look at the layers alone: only a mapped value evaluates them, but a wasted
// hint for an unmapped value with layers costs less than a second test for every value.
[[gnu::always_inline]] inline void FloatValue::prefetchCombineLayerListForFrame() const {
    if (hasRenderCombineLayers_) __builtin_prefetch(_renderCombineLayers.data());
}

[[gnu::always_inline]] inline void FloatValue::prefetchCombineInputsForFrame() const {
    if (!hasRenderCombineLayers_) return;
    for (const CombineRenderLayer& layer : _renderCombineLayers) layer.input->prefetchForFrame();
}

// Inlined too: it is the mapped half of every evaluation.
[[gnu::always_inline]] inline float FloatValue::sourceValue(Track* track, Project* project, Chain* chain) {
    if (!renderMapped_) return renderCache_.value;

    if (renderMapSource_ == ParameterSource::timeline && cachedAutomationOverridden_) {
        TimelineAutomation* timeline = project ? project->timeline() : nullptr;
        if (!timeline || overrideSetAtGeneration() >= timeline->overrideGeneration()) return renderCache_.value;
        expireOverride();
    }
    if (renderMapSource_ == ParameterSource::midi && pendingMidiOverride_) {
        pendingMidiOverride_ = false;
        if (project) {
            MIDIParameterMappings& midi = project->midiManager();
            std::lock_guard lock(midi.overrideLock);
            midi.midiManualOverrides.insert(id_);
        }
    }

    if (hasRenderCombineLayers_)
        for (const CombineRenderLayer& layer : _renderCombineLayers) layer.input->updateForFrame(track, project, chain);
    if (project && hasRenderMappingEnabledInput_) _renderMappingEnabledInput->updateForFrame(track, project);

    bool switchedOn = hasRenderMappingEnabledInput_ ? _renderMappingEnabledInput->cachedRenderValue() : renderMapEnabled_;
    float answer;
    if (switchedOn) {
        float base;
        if (renderMapSource_ == ParameterSource::lfo) {
            // The mapping table's answer for this kind, the most common by far, without going
            // through the table and the readers.
            base = lfoValue(track, project, chain);
        } else {
            Readers readers(*this, track, project, chain);
            float time = project ? project->time().time : 0.0f;
            base = renderCache_.map->resolveFloatValue(track, project, chain, id_, time, renderCache_.value, readers);
        }
        combineBaseReadout_.store(base, std::memory_order_relaxed);
        answer = base;
        if (hasRenderCombineLayers_) {
            float accumulated = base;
            for (const CombineRenderLayer& layer : _renderCombineLayers)
                accumulated = applyCombineOp(layer.op, accumulated, layer.input->renderedValue());
            answer = !(accumulated >= 0) ? 0.0f : (accumulated >= 1 ? 1.0f : accumulated);
        }
    } else {
        answer = renderCache_.value;
    }
    if (hasRenderCombineLayers_) combineReadout_.store(answer, std::memory_order_relaxed);
    return answer;
}

[[gnu::always_inline]] inline float FloatValue::evaluateSource(Track* track, Project* project, Chain* chain) {
    // An unmapped value's source is its hand value, read here rather than through a call.
    float value = renderMapped_ ? sourceValue(track, project, chain) : renderCache_.value;
    if (manualSmoothing() > 0) value = smoothManualValue(value, !renderMapped_);
    return value;
}

[[gnu::always_inline]] inline bool FloatValue::evaluateForFrame(Track* track, Project* project, Chain* chain,
                                                                bool modulatorsFetched) {
    if (isEvaluating_) return false;
    isEvaluating_ = true;
    struct Finish {
        bool& flag;
        ~Finish() { flag = false; }
    } finish{isEvaluating_};

    uint64_t frame = project ? project->renderFrame : 0;
    // Without a timeline there is neither automation nor recording: one test spares both.
    TimelineAutomation* timeline = project ? project->timeline() : nullptr;
    if (timeline) {
        if (std::optional<float> automated = automationValue(*project, *timeline)) {
            float a = *automated;
            if (renderedValue() != a) renderedValue_.store(a, std::memory_order_relaxed);
            renderCache_.lastRenderedFrame = frame;
            automationViewUpdate(a);
            renderCache_.lastRenderedValue = a;
            renderCache_.lastFrameWasDirty = true;
            return true;
        }
    }

    bool unmapped = !renderMapped_;
    float last = renderCache_.lastRenderedValue;
    bool smoothing = manualSmoothing() > 0;
    if (unmapped && last != sentinel && !smoothing && renderCache_.lastRenderedFrame == frame &&
        frame != ParameterRenderCache<float>::noFrame && renderCache_.value == last)
        return false;

    float value;
    if (unmapped) {
        if (last != sentinel && !smoothing) renderCache_.lastRenderedFrame = frame;
        value = evaluateSource(track, project, chain);
    } else {
        // The shaper and the LFO are objects of their own: start fetching both at once rather
        // than waiting for each in turn (unless a loop over many values already did).
        if (!modulatorsFetched) prefetchModulatorsForFrame();
        renderCache_.lastRenderedFrame = frame;
        float source = evaluateSource(track, project, chain);
        if (_renderTransferCurveEnabled && !_renderTransferCurvePoints.empty()) {
            if (manValRender_->observerCount() > 0) transferCurvePlayhead_->push(source);
            source = static_cast<float>(TransferCurve::evaluateSorted(
                _renderTransferCurvePoints, _renderTransferCurveMode == TransferCurveMode::linear, source));
        }
        value = frameScale_->apply(source);
    }

    if (timeline) recordAutomation(*timeline, value);
    if (renderedValue() != value) renderedValue_.store(value, std::memory_order_relaxed);

    bool changed;
    if (unmapped) {
        changed = last == sentinel || std::fabs(value - renderCache_.lastRenderedValue) > changeThreshold;
    } else {
        changed = true;
        if (renderMapDisplayValue_ || alwaysDisplayValue()) viewUpdate(value);
    }
    renderCache_.lastRenderedValue = value;
    renderCache_.lastFrameWasDirty = changed;
    return changed;
}

bool FloatValue::updateForFrame(Track* track, Project* project, Chain* chain) {
    return evaluateForFrame(track, project, chain, false);
}

size_t FloatValue::updateAllForFrame(std::span<const std::shared_ptr<FloatValue>> values, Track* track,
                                     Project* project, Chain* chain) {
    // How far ahead of the value being evaluated each stage of fetches is started: far enough
    // for a stage's lines to have arrived from memory when the next stage reads them.
    constexpr size_t valueDistance = 16;
    constexpr size_t modulatorDistance = 11;
    constexpr size_t layerListDistance = 7;
    constexpr size_t layerInputDistance = 3;
    const size_t count = values.size();
    for (size_t i = 0; i < std::min(count, valueDistance); ++i)
        if (values[i]) values[i]->prefetchForFrame();
    size_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + valueDistance < count) {
            // Away from the end every stage has a value to fetch for: no bounds to test.
            if (const auto& ahead = values[i + valueDistance]) ahead->prefetchForFrame();
            if (const auto& ahead = values[i + modulatorDistance]) ahead->prefetchModulatorsForFrame();
            if (const auto& ahead = values[i + layerListDistance]) ahead->prefetchCombineLayerListForFrame();
            if (const auto& ahead = values[i + layerInputDistance]) ahead->prefetchCombineInputsForFrame();
        } else {
            if (i + modulatorDistance < count && values[i + modulatorDistance])
                values[i + modulatorDistance]->prefetchModulatorsForFrame();
            if (i + layerListDistance < count && values[i + layerListDistance])
                values[i + layerListDistance]->prefetchCombineLayerListForFrame();
            if (i + layerInputDistance < count && values[i + layerInputDistance])
                values[i + layerInputDistance]->prefetchCombineInputsForFrame();
        }
        // The first values came too soon for the staged fetches: they fetch their modulators
        // themselves.
        if (values[i] && values[i]->evaluateForFrame(track, project, chain, i >= modulatorDistance)) ++changed;
    }
    return changed;
}

std::optional<float> FloatValue::automationValue(Project& project, TimelineAutomation& timeline) {
    if (!timeline.hasPlayableLane(id_)) return std::nullopt;
    if (timeline.isFrameTouched(id_)) {
        if (!timeline.isRecording()) noteControllerOverride(project, timeline);
        return std::nullopt;
    }
    if (cachedAutomationOverridden_) {
        if (overrideSetAtGeneration() >= timeline.overrideGeneration()) return std::nullopt;
        expireOverride();
    }
    return static_cast<float>(timeline.laneValueAtPlayhead(id_));
}

void FloatValue::noteControllerOverride(Project& project, TimelineAutomation& timeline) {
    if (cachedAutomationOverridden_) return;
    cachedAutomationOverridden_ = true;
    overrideSetAtGeneration_.store(timeline.overrideGeneration(), std::memory_order_relaxed);
    logLine("[TLAUTO-DEBUG-OVERRIDE] controller override " + id_.uuidString().substr(0, 4));
    MainQueue::async([weak = weak_from_this(), weakTimeline = std::weak_ptr<TimelineAutomation>(
                                                   project.timelineReference())] {
        auto self = weak.lock();
        if (!self || self->automationOverridden_) return;
        self->automationOverridden_ = true;
        if (auto timeline = weakTimeline.lock()) timeline->noteParameterOverridden();
    });
}

void FloatValue::expireOverride() {
    cachedAutomationOverridden_ = false;
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->automationOverridden_ = false;
    });
}

void FloatValue::recordAutomation(TimelineAutomation& timeline, float value) {
    std::optional<double> head = timeline.recordHead();
    if (!head || !timeline.isFrameTouched(id_)) return;
    timeline.recordParameterValue(id_, *head, value);
}

float FloatValue::smoothManualValue(float target, bool unmapped) {
    // A non-finite input would stay in the smoothing state for good: hold the last output.
    if (!std::isfinite(target)) return smoothValue_;
    smoothValue_ = smoothValue_ + (1 - manualSmoothing()) * (target - smoothValue_);
    if (smoothValue_ < smoothingFloor) smoothValue_ = 0;
    if (unmapped) viewUpdate(smoothValue_);
    return smoothValue_;
}

void FloatValue::viewUpdate(float value) {
    double now = RenderClock::now();
    if (now - lastUIUpdateTime_ < uiUpdateInterval) return;
    lastUIUpdateTime_ = now;
    if (std::fabs(value - manValRender_->value()) > changeThreshold && manValRender_->observerCount() >= 1)
        postRendererValue(value);
}

void FloatValue::automationViewUpdate(float value) {
    double now = RenderClock::now();
    if (now - lastUIUpdateTime_ >= uiUpdateInterval && std::fabs(value - manValRender_->value()) > changeThreshold &&
        manValRender_->observerCount() > 0) {
        lastUIUpdateTime_ = now;
        postRendererValue(value);
    }
}

float FloatValue::lfoValue(Track* track, Project* project, Chain* chain) {
    return evaluateLFO(frameLFO_, track, project, chain);
}

float FloatValue::sequencerValue(Project* project) { return evaluateSequencer(_renderSequencer.get(), project); }

float FloatValue::loopRecorderValue(Track* track, Project* project, Chain* chain) {
    return evaluateLoopRecorder(_renderLoopRecorder.get(), track, project, chain);
}

// MARK: Stored form

std::shared_ptr<FloatValue> FloatValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = create(0);
    value->isBeingBuilt_ = true;
    try {
        if (auto id = container.decodeIfPresent<UUID>("id")) value->id_ = *id;
        float input = container.decodeIfPresent<float>("input_value").value_or(0);
        value->inputValue_.store(input);
        value->renderedValue_.store(input);
        value->defaultValue = container.decodeIfPresent<float>("default_value");
        value->setLfo(container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr));
        value->setSequencer(container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr));
        value->setLaserLFO(container.decodeIfPresent<std::shared_ptr<LaserLFO>>("laser_l_f_o").value_or(nullptr));
        value->setLoopRecorder(
            container.decodeIfPresent<std::shared_ptr<LoopRecorder>>("loop_recorder").value_or(nullptr));
        value->setTransferCurveEnabled(container.decodeIfPresent<bool>("transfer_curve_enabled").value_or(false));
        value->setTransferCurvePoints(decodeEachIfPresent<TransferCurvePoint>(
                                          container, "transfer_curve_points", limits::maximumListLength)
                                          .value_or(std::vector<TransferCurvePoint>{}));
        value->setTransferCurveMode(
            container.decodeIfPresent<TransferCurveMode>("transfer_curve_mode").value_or(TransferCurveMode::linear));
        auto layers = decodeBoundedListIfPresent<std::shared_ptr<CombineLayer>>(container, "combine_layers",
                                                                                limits::maximumCombineLayers);
        value->setMappingEnabledInput(
            container.decodeIfPresent<std::shared_ptr<BoolValue>>("mapping_enabled_input").value_or(nullptr));
        std::optional<ParameterSourceData> map = decodeMappingSource(container, "map");
        if (layers) {
            value->setCombineLayers(std::move(*layers));
        } else if (auto migrated = migrateLegacyAttenuator(container, map)) {
            value->setCombineLayers({migrated});
        }
        if (map) {
            map->attenuatorEnabled = false;
            map->attenuatorSource.reset();
            value->setMap(map);
        }
        value->setScale(container.decodeIfPresent<std::shared_ptr<MinMaxValue>>("scale").value_or(nullptr));
        value->isfScaling = container.decodeIfPresent<ISFParamScale>("isf_scaling").value_or(ISFParamScale{});
        value->quilloraListenerChannel_ = container.decodeIfPresent<int64_t>("quillora_listener_channel").value_or(1);
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("FloatValue", decoder, "Failed to decode FloatValue", std::current_exception());
    }
    float input = value->inputValue();
    value->smoothValue_ = input;
    value->manValRender_ = std::make_shared<FloatValueRenderer>(input);
    value->renderCache_ = ParameterRenderCache<float>{};
    value->renderCache_.value = input;
    value->setRenderMap(value->map_);
    value->renderCache_.needsUpdate = false;
    value->renderCache_.lastRenderedValue = infinity;
    value->mapDetailText_ = value->makeMapDetailText();
    value->isBeingBuilt_ = false;
    return value;
}

void FloatValue::encode(Encoder& encoder) const { encodeFields(encoder, true); }

void FloatValue::encodeFields(Encoder& encoder, bool withLayers) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encodeIfPresent("map", map_);
    container.encode("scale", scale_);
    if (lfo_) container.encode("lfo", lfo_);
    container.encode("input_value", inputValue());
    if (sequencer_) container.encode("sequencer", sequencer_);
    if (laserLFO_) container.encode("laser_l_f_o", laserLFO_);
    if (loopRecorder_) container.encode("loop_recorder", loopRecorder_);
    container.encode("isf_scaling", isfScaling);
    container.encodeIfPresent("default_value", defaultValue);
    container.encode("quillora_listener_channel", quilloraListenerChannel_);
    if (withLayers) {
        // The older form's copy of the layer input goes without its own layers: with them,
        // every level of nesting would write its whole subtree twice.
        if (auto attenuator = legacyAttenuatorInput()) {
            Encoder older = container.encoderForKey("attenuator_input");
            attenuator->encodeFields(older, false);
        }
        if (!combineLayers_.empty()) container.encode("combine_layers", combineLayers_);
    }
    if (mappingEnabledInput_) container.encode("mapping_enabled_input", mappingEnabledInput_);
    container.encode("transfer_curve_enabled", transferCurveEnabled_);
    container.encode("transfer_curve_points", transferCurvePoints_);
    container.encode("transfer_curve_mode", transferCurveMode_);
}

std::shared_ptr<FloatValue> FloatValue::legacyAttenuatorInput() const {
    if (combineLayers_.size() != 1) return nullptr;
    const CombineLayer& layer = *combineLayers_.front();
    if (!layer.enabled() || layer.op() != CombineOp::multiply) return nullptr;
    return layer.input();
}

std::shared_ptr<CombineLayer> FloatValue::migrateLegacyAttenuator(const KeyedDecodingContainer& container,
                                                                  const std::optional<ParameterSourceData>& map) {
    if (!map) return nullptr;
    if (auto attenuator = container.decodeIfPresent<std::shared_ptr<FloatValue>>("attenuator_input")) {
        if (map->attenuatorEnabled) return std::make_shared<CombineLayer>(CombineOp::multiply, *attenuator, true);
        if ((*attenuator)->map()) return std::make_shared<CombineLayer>(CombineOp::multiply, *attenuator, false);
        return nullptr;
    }
    if (map->attenuatorEnabled && map->attenuatorSource) {
        auto input = create(1.0f);
        input->isBeingBuilt_ = true;
        input->setMap(legacyMappingFromKind(*map->attenuatorSource, map->attenuatorChannel));
        input->isBeingBuilt_ = false;
        return std::make_shared<CombineLayer>(CombineOp::multiply, input, true);
    }
    return nullptr;
}

std::shared_ptr<FloatValue> FloatValue::deepCopy() const {
    std::shared_ptr<FloatValue> copy;
    try {
        nlohmann::json stored = encodeToJSON(*this);
        copy = decodeFromJSON<std::shared_ptr<FloatValue>>(stored);
    } catch (const std::exception&) {
        return create(inputValue());
    }
    // Everything the copy holds was read afresh: only the identifiers remain to be replaced.
    giveFreshIdentifiers(*copy);
    return copy;
}

// MARK: Mapping clipboard

std::optional<ParameterMappingCopyData> FloatValue::makeMappingCopy(MIDIParameterMappings* midiManager) const {
    if (!map_) return std::nullopt;
    ParameterMappingCopyData copy;
    copy.map = map_;
    copy.scale = MinMaxValue::create();
    copy.scale->copySettings(*scale_);
    if (midiManager) copy.midiMap = midiManager->snapshotForParameter(id_);
    if (lfo_) {
        copy.lfo = copyOfLFOSettings(*lfo_);
        const std::shared_ptr<FloatValue>& trigger = lfo_->triggerSource();
        if (trigger->map()) {
            copy.triggerSourceMap = trigger->map();
            if (midiManager) copy.triggerSourceMidiMap = midiManager->snapshotForParameter(trigger->id());
        }
    }
    if (sequencer_) copy.sequencer = sequencer_->makeCopy();
    for (const auto& layer : combineLayers_)
        copy.combineLayers.push_back(std::make_shared<CombineLayer>(layer->op(), layer->input()->deepCopy(), layer->enabled()));
    return copy;
}

void FloatValue::applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager) {
    setMap(copy.map);
    if (copy.midiMap && midiManager) midiManager->applySnapshot(*copy.midiMap, id_);
    if (copy.scale) scale_->copySettings(*copy.scale);
    if (copy.lfo) {
        auto lfo = copyOfLFOSettings(*copy.lfo);
        if (copy.triggerSourceMap) lfo->triggerSource()->setMap(copy.triggerSourceMap);
        if (copy.triggerSourceMidiMap && midiManager)
            midiManager->applySnapshot(*copy.triggerSourceMidiMap, lfo->triggerSource()->id());
        setLfo(std::move(lfo));
    }
    if (copy.sequencer) setSequencer(copy.sequencer->makeCopy());
    std::vector<std::shared_ptr<CombineLayer>> layers;
    for (const auto& layer : copy.combineLayers)
        layers.push_back(std::make_shared<CombineLayer>(layer->op(), layer->input()->deepCopy(), layer->enabled()));
    setCombineLayers(std::move(layers));
}

}  // namespace quillora
