#include "model/values/BoolValue.h"

#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/TransportStamp.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "model/values/KeyedDebouncer.h"
#include "model/values/MappingModulators.h"
#include "model/values/MappingSourceDecoding.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora {
namespace {

bool isModulatorKind(ParameterSource kind) {
    return kind == ParameterSource::lfo || kind == ParameterSource::sequencer ||
           kind == ParameterSource::globalSequencer || kind == ParameterSource::globalLFO;
}

}  // namespace

// The switch's own modulators, bound to the frame being evaluated; its chain is the track's
// live chain.
class BoolValue::Readers final : public MappingModulatorReaders {
public:
    Readers(BoolValue& value, Track* track, Project* project) : value_(value), track_(track), project_(project) {}
    float lfoValue() override { return value_.lfoValue(track_, project_); }
    float sequencerValue() override { return value_.sequencerValue(project_); }
    float loopRecorderValue() override { return value_.loopRecorderValue(track_, project_); }

private:
    BoolValue& value_;
    Track* track_;
    Project* project_;
};

std::shared_ptr<BoolValue> BoolValue::create(bool on) { return std::make_shared<BoolValue>(Token{}, on); }

BoolValue::BoolValue(Token, bool on)
    : defaultValue(on),
      boolRenderer_(std::make_shared<BoolValueRenderer>(on)),
      isOn_(on),
      cachedRenderValue_(on),
      float_(on ? 1.0f : 0.0f),
      scale_(MinMaxValue::create()) {
    renderCache_.value = on;
    renderCache_.needsUpdate = false;
    renderCache_.lastRenderedValue = !on;
}

BoolValue::~BoolValue() = default;

void BoolValue::writeRenderSide(std::function<void(BoolValue&)> write) {
    if (isBeingBuilt_) {
        write(*this);
        return;
    }
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)] {
        if (auto self = weak.lock()) write(*self);
    });
}

// MARK: State

void BoolValue::setIsOn(bool on) {
    objectWillChange.emit();
    isOn_ = on;
    writeRenderSide([on](BoolValue& self) {
        self.float_.store(on ? 1.0f : 0.0f, std::memory_order_relaxed);
        self.renderCache_.value = on;
        self.renderCache_.needsUpdate = false;
        // An unmapped switch follows the user at once; a mapped one is driven by its mapping.
        if (!self.renderCache_.map) self.cachedRenderValue_.store(on, std::memory_order_relaxed);
    });
    MainQueue::async([weak = weak_from_this(), on] {
        if (auto self = weak.lock()) self->boolRenderer_->setIsOn(on);
    });
}

void BoolValue::toggle() {
    setIsOn(!isOn_);
    writeRenderSide([](BoolValue& self) { self.renderCache_.needsUpdate = true; });
    renderQueue().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->forceNextDirty_.store(true, std::memory_order_relaxed);
    });
    if (!didChange_) {
        objectWillChange.emit();
        didChange_ = true;
    }
    KeyedDebouncer::shared().debounce(id_.uuidString(), 0.05, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->didChange_) return;
        self->objectWillChange.emit();
        self->didChange_ = false;
    });
}

void BoolValue::resetToDefault() {
    MainQueue::async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->setIsOn(self->defaultValue.value_or(false));
    });
}

// MARK: Mapping hooks

void BoolValue::setMap(std::optional<ParameterSourceData> map) {
    writeRenderSide([map](BoolValue& self) {
        self.renderCache_.map = map;
        self.renderCache_.needsUpdate = false;
    });
    if (map) createModulatorsIfNeeded(*this, *map);
    objectWillChange.emit();
    map_ = std::move(map);
}

void BoolValue::setLfo(std::shared_ptr<LFOSlave> lfo) {
    objectWillChange.emit();
    lfo_ = std::move(lfo);
    writeRenderSide([lfo = lfo_](BoolValue& self) { self._renderLFO = lfo; });
}

void BoolValue::setSequencer(std::shared_ptr<Sequencer> sequencer) {
    objectWillChange.emit();
    sequencer_ = std::move(sequencer);
    writeRenderSide([sequencer = sequencer_](BoolValue& self) { self._renderSequencer = sequencer; });
}

void BoolValue::setLaserLFO(std::shared_ptr<LaserLFO> laserLFO) {
    objectWillChange.emit();
    laserLFO_ = std::move(laserLFO);
    writeRenderSide([laserLFO = laserLFO_](BoolValue& self) { self._renderLaserLFO = laserLFO; });
}

void BoolValue::setLoopRecorder(std::shared_ptr<LoopRecorder> loopRecorder) {
    objectWillChange.emit();
    loopRecorder_ = std::move(loopRecorder);
    writeRenderSide([recorder = loopRecorder_](BoolValue& self) { self._renderLoopRecorder = recorder; });
}

void BoolValue::setMappingEnabledInput(std::shared_ptr<BoolValue> input) {
    objectWillChange.emit();
    mappingEnabledInput_ = std::move(input);
    writeRenderSide([input = mappingEnabledInput_](BoolValue& self) { self._renderMappingEnabledInput = input; });
}

void BoolValue::setInvertOutput(bool invert) {
    objectWillChange.emit();
    invertOutput_ = invert;
    writeRenderSide([invert](BoolValue& self) { self.cachedInvertOutput_ = invert; });
}

void BoolValue::setDelayFrames(int64_t frames) {
    objectWillChange.emit();
    delayFrames_ = frames;
    writeRenderSide([frames](BoolValue& self) { self.cachedDelayFrames_ = frames; });
}

void BoolValue::setHitGate(BoolHitGate gate) {
    objectWillChange.emit();
    hitGate_ = gate;
    writeRenderSide([gate](BoolValue& self) {
        if (gate.every != self.cachedHitGate_.every || gate.offset != self.cachedHitGate_.offset) self.hitIndex_ = 0;
        self.cachedHitGate_ = gate;
    });
}

void BoolValue::resetHitIndex() {
    writeRenderSide([](BoolValue& self) { self.hitIndex_ = 0; });
}

// MARK: Mapping clipboard

std::optional<ParameterMappingCopyData> BoolValue::makeMappingCopy(MIDIParameterMappings* midiManager) const {
    if (!map_) return std::nullopt;
    ParameterMappingCopyData copy;
    copy.map = map_;
    if (midiManager) copy.midiMap = midiManager->snapshotForParameter(id_);
    copy.scale = MinMaxValue::create();
    if (lfo_) {
        copy.lfo = copyOfLFOSettings(*lfo_);
        const std::shared_ptr<FloatValue>& trigger = lfo_->triggerSource();
        if (trigger->map()) {
            copy.triggerSourceMap = trigger->map();
            if (midiManager) copy.triggerSourceMidiMap = midiManager->snapshotForParameter(trigger->id());
        }
    }
    if (sequencer_) copy.sequencer = sequencer_->makeCopy();
    return copy;
}

void BoolValue::applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager) {
    setMap(copy.map);
    if (copy.midiMap && midiManager) midiManager->applySnapshot(*copy.midiMap, id_);
    if (copy.lfo) {
        auto lfo = copyOfLFOSettings(*copy.lfo);
        if (copy.triggerSourceMap) lfo->triggerSource()->setMap(copy.triggerSourceMap);
        if (copy.triggerSourceMidiMap && midiManager)
            midiManager->applySnapshot(*copy.triggerSourceMidiMap, lfo->triggerSource()->id());
        setLfo(std::move(lfo));
    }
    if (copy.sequencer) setSequencer(copy.sequencer->makeCopy());
}

// MARK: Frame evaluation

bool BoolValue::updateForFrame(Track* track, Project* project, Chain*) { return updateForFrame(track, project); }

bool BoolValue::updateForFrame(Track* track, Project* project) {
    if (isEvaluating_) return false;
    isEvaluating_ = true;
    struct Finish {
        bool& flag;
        ~Finish() { flag = false; }
    } finish{isEvaluating_};

    uint64_t frame = project ? project->renderFrame : 0;
    bool mapped = renderCache_.map.has_value();
    bool forced = forceNextDirty();
    if (!mapped && !forced) {
        if (renderCache_.lastRenderedFrame == frame && frame != ParameterRenderCache<bool>::noFrame &&
            renderCache_.value == renderCache_.lastRenderedValue)
            return false;
        renderCache_.lastRenderedFrame = frame;
    } else if (mapped) {
        renderCache_.lastRenderedFrame = frame;
    }

    float source = sourceValue(track, project);
    lastMappedFloatValue_.store(source, std::memory_order_relaxed);
    float threshold = this->threshold();

    bool decision;
    if (mapped && isMomentary) {
        const ParameterSourceData& mapping = *renderCache_.map;
        if (Sequencer* sequencer = sequencerForMap(mapping, project);
            sequencer && sequencer->stepTick() != lastSeenSequencerStepTick_) {
            lastSeenSequencerStepTick_ = sequencer->stepTick();
            momentaryFired_ = false;
        }
        if (transportJumpFlag() && isModulatorKind(mapping.source)) {
            momentaryFired_ = false;
            decision = false;
        } else {
            bool pressed = cachedInvertOutput_ ? threshold > source : source >= threshold;
            if (pressed && !momentaryFired_) {
                momentaryFired_ = true;
                decision = rollHitGate();
            } else {
                if (!pressed) momentaryFired_ = false;
                decision = false;
            }
        }
    } else {
        if (transportJumpFlag() && mapped && isModulatorKind(renderCache_.map->source))
            decision = false;
        else
            decision = source >= threshold;
        if (mapped) decision = applyHitGate(decision);
    }

    bool out = decision;
    // The ring is allocated here, on the render thread: a damaged file's huge count must not
    // take the process down, so the render side never delays by more than maximumDelayFrames.
    int64_t delay = std::min(cachedDelayFrames_, maximumDelayFrames);
    if (delay >= 1) {
        if (delayBuffer_.size() != static_cast<size_t>(delay)) {
            delayBuffer_.assign(static_cast<size_t>(delay), cachedRenderValue());
            delayWriteIndex_ = 0;
        }
        out = delayBuffer_[static_cast<size_t>(delayWriteIndex_)];
        delayBuffer_[static_cast<size_t>(delayWriteIndex_)] = decision;
        delayWriteIndex_ = (delayWriteIndex_ + 1) % delay;
    }
    if (!isMomentary) out = out != cachedInvertOutput_;

    if (out != cachedRenderValue()) {
        cachedRenderValue_.store(out, std::memory_order_relaxed);
        float_.store(out ? 1.0f : 0.0f, std::memory_order_relaxed);
        if (mapped && renderCache_.map->source == ParameterSource::midi) {
            // The switch on screen follows a MIDI controller.
            MainQueue::async([weak = weak_from_this(), out] {
                auto self = weak.lock();
                if (!self || self->isOn_ == out) return;
                self->setIsOn(out);
                self->boolRenderer_->setIsOn(out);
            });
        }
    }

    bool changed;
    if (mapped) {
        changed = true;
        if (forced) forceNextDirty_.store(false, std::memory_order_relaxed);
    } else if (forced) {
        forceNextDirty_.store(false, std::memory_order_relaxed);
        changed = true;
    } else {
        changed = decision != renderCache_.lastRenderedValue;
    }
    renderCache_.lastRenderedValue = decision;
    renderCache_.lastFrameWasDirty = changed;

    if (!mapped && isMomentary && decision) {
        MainQueue::async([weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && self->isOn_) self->setIsOn(false);
        });
    }
    return changed;
}

float BoolValue::sourceValue(Track* track, Project* project) {
    if (!renderCache_.map) return renderCache_.value ? 1.0f : 0.0f;
    const ParameterSourceData& mapping = *renderCache_.map;
    if (_renderMappingEnabledInput) _renderMappingEnabledInput->updateForFrame(track, project);
    bool acts = _renderMappingEnabledInput ? _renderMappingEnabledInput->cachedRenderValue() : mapping.mappingEnabled;
    if (!acts) return floatValue();
    Readers readers(*this, track, project);
    Chain* chain = track ? track->activeChain() : nullptr;
    float time = project ? project->time().time : 0.0f;
    return mapping.resolveBoolValue(track, project, chain, id_, time, floatValue(), readers);
}

float BoolValue::lfoValue(Track* track, Project* project) {
    return evaluateLFO(_renderLFO.get(), track, project, track ? track->activeChain() : nullptr);
}

float BoolValue::sequencerValue(Project* project) { return evaluateSequencer(_renderSequencer.get(), project); }

float BoolValue::loopRecorderValue(Track* track, Project* project) {
    return evaluateLoopRecorder(_renderLoopRecorder.get(), track, project, track ? track->activeChain() : nullptr);
}

Sequencer* BoolValue::sequencerForMap(const ParameterSourceData& map, Project* project) const {
    if (map.source == ParameterSource::sequencer) return _renderSequencer.get();
    if (map.source != ParameterSource::globalSequencer || !project) return nullptr;
    const auto& sequencers = project->modSources().cachedGlobalSequencers;
    if (static_cast<uint64_t>(map.channel) >= sequencers.size()) return nullptr;
    return sequencers[static_cast<size_t>(map.channel)]->sequencer.get();
}

bool BoolValue::rollHitGate() {
    if (cachedHitGate_.isOpen()) return true;
    if (transportWatch_.noteRestart()) hitIndex_ = 0;
    bool passes = BoolHitGate::passes(hitIndex_, id_.firstEightBytes(), cachedHitGate_.every, cachedHitGate_.offset,
                                      cachedHitGate_.chance);
    ++hitIndex_;
    return passes;
}

bool BoolValue::applyHitGate(bool input) {
    bool open = cachedHitGate_.isOpen();
    if (!input || open) {
        gateWasActive_ = input;
        return input;
    }
    // The decision at the rising edge holds while the input stays on.
    if (!gateWasActive_) gateLatchedOpen_ = rollHitGate();
    gateWasActive_ = true;
    return gateLatchedOpen_;
}

// MARK: Stored form

std::shared_ptr<BoolValue> BoolValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = create(false);
    value->isBeingBuilt_ = true;
    try {
        if (auto id = container.decodeIfPresent<UUID>("id")) value->id_ = *id;
        bool on = container.decode<bool>("is_on");
        value->isOn_ = on;
        value->cachedRenderValue_.store(on);
        value->float_.store(on ? 1.0f : 0.0f);
        value->boolRenderer_->setIsOn(on);
        if (auto lfo = container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo")) value->setLfo(*lfo);
        if (auto sequencer = container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer"))
            value->setSequencer(*sequencer);
        value->setMap(decodeMappingSource(container, "map"));
        value->setThreshold(container.decodeIfPresent<float>("threshold").value_or(0.5f));
        value->defaultValue = container.decodeIfPresent<bool>("default_value").value_or(on);
        value->setInvertOutput(container.decodeIfPresent<bool>("invert_output").value_or(false));
        value->setDelayFrames(container.decodeIfPresent<int64_t>("delay_frames").value_or(0));
        value->setHitGate(container.decodeIfPresent<BoolHitGate>("hit_gate").value_or(BoolHitGate{}));
        if (auto input = container.decodeIfPresent<std::shared_ptr<BoolValue>>("mapping_enabled_input"))
            value->setMappingEnabledInput(*input);
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("BoolValue", decoder, "Failed to decode BoolValue", std::current_exception());
    }
    value->renderCache_ = ParameterRenderCache<bool>{};
    value->renderCache_.value = value->isOn_;
    value->renderCache_.map = value->map_;
    value->renderCache_.needsUpdate = false;
    value->renderCache_.lastRenderedValue = !value->isOn_;
    value->hitIndex_ = 0;
    value->isBeingBuilt_ = false;
    return value;
}

void BoolValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encode("is_on", isOn_);
    container.encodeIfPresent("map", map_);
    if (lfo_) container.encode("lfo", lfo_);
    if (sequencer_) container.encode("sequencer", sequencer_);
    container.encode("threshold", threshold());
    container.encodeIfPresent("default_value", defaultValue);
    if (invertOutput_) container.encode("invert_output", true);
    if (delayFrames_ > 0) container.encode("delay_frames", delayFrames_);
    if (hitGate_.chance < 1 || hitGate_.every >= 2) container.encode("hit_gate", hitGate_);
    if (mappingEnabledInput_) container.encode("mapping_enabled_input", mappingEnabledInput_);
}

}  // namespace quillora
