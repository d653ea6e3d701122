#include "model/values/SelectValue.h"

#include <algorithm>
#include <cmath>

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/values/FloatValue.h"
#include "model/values/MappingModulators.h"
#include "model/values/MappingSourceDecoding.h"
#include "platform/coding/StoredLists.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

int64_t clampedIndex(int64_t index, size_t count) {
    if (count == 0 || index < 0) return 0;
    return std::min(index, static_cast<int64_t>(count) - 1);
}

// The one rule for skipping disabled options, over either side's copy of the set.
template <class IsDisabled>
int64_t nearestEnabled(int64_t n, int64_t count, bool anyDisabled, IsDisabled isDisabled) {
    if (!anyDisabled || count < 2 || !isDisabled(n)) return n;
    for (int64_t d = 1; d < count; ++d) {
        if (n - d >= 0 && !isDisabled(n - d)) return n - d;
        if (n + d < count && !isDisabled(n + d)) return n + d;
    }
    return n;
}

}  // namespace

// The value's own modulators, bound to the frame being evaluated. A choice has no loop reader.
class SelectValue::Readers final : public MappingModulatorReaders {
public:
    Readers(SelectValue& value, Track* track, Project* project, Chain* chain)
        : value_(value), track_(track), project_(project), chain_(chain) {}
    float lfoValue() override { return evaluateLFO(value_._renderLFO.get(), track_, project_, chain_); }
    float sequencerValue() override { return evaluateSequencer(value_._renderSequencer.get(), project_); }
    float loopRecorderValue() override { return 0; }

private:
    SelectValue& value_;
    Track* track_;
    Project* project_;
    Chain* chain_;
};

std::shared_ptr<SelectValue> SelectValue::create(std::vector<std::string> options, int64_t index) {
    auto value = std::make_shared<SelectValue>(Token{}, std::move(options), index);
    value->observeScale();
    return value;
}

SelectValue::SelectValue(Token, std::vector<std::string> options, int64_t index)
    : renderScale_(MinMaxValue::create()), options_(std::move(options)), scale_(renderScale_) {
    int64_t clamped = clampedIndex(index, options_.size());
    selected_ = clamped;
    selectedOption_ = options_.empty() ? std::string() : options_[static_cast<size_t>(clamped)];
    display_ = std::make_shared<SelectValueDisplay>(clamped);
    renderCache_.value = clamped;
    renderCache_.needsUpdate = true;
    renderCache_.lastRenderedValue = -1;
    renderOptionCount_ = static_cast<int64_t>(options_.size());
}

SelectValue::~SelectValue() = default;

void SelectValue::writeRenderSide(std::function<void(SelectValue&)> write) {
    if (isBeingBuilt_) {
        write(*this);
        return;
    }
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)] {
        if (auto self = weak.lock()) write(*self);
    });
}

void SelectValue::observeScale() {
    scaleObserver_ = Subscription(scale_->objectWillChange.connect([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->objectWillChange.emit();
    }));
}

// MARK: Selection

void SelectValue::setSelected(int64_t index) {
    objectWillChange.emit();
    selected_ = index;
    writeRenderSide([index](SelectValue& self) {
        self.renderCache_.value = index;
        self.renderCache_.needsUpdate = false;
    });
    if (disabledIndices_.empty() || !disabledIndices_.contains(index)) return;
    int64_t enabled = nearestEnabledIndex(index, static_cast<int64_t>(options_.size()));
    if (enabled != index) setSelected(enabled);
}

int64_t SelectValue::nearestEnabledIndex(int64_t n, int64_t count) const {
    return nearestEnabled(n, count, !disabledIndices_.empty(),
                          [this](int64_t index) { return disabledIndices_.contains(index); });
}

void SelectValue::setDisabledIndices(std::set<int64_t> indices) {
    std::set<int64_t> old = disabledIndices_;
    objectWillChange.emit();
    disabledIndices_ = std::move(indices);
    if (!disabledIndices_.empty() && disabledIndices_.size() >= options_.size()) {
        // Refused: at least one option stays enabled. When the set it replaces would be refused
        // as well (the list shrank under it), nothing stays disabled.
        setDisabledIndices(old.size() >= options_.size() ? std::set<int64_t>{} : std::move(old));
        return;
    }
    std::vector<int64_t> sorted(disabledIndices_.begin(), disabledIndices_.end());
    writeRenderSide([sorted = std::move(sorted)](SelectValue& self) mutable { self.renderDisabledIndices_.swap(sorted); });
    if (disabledIndices_.contains(selected_))
        setSelected(nearestEnabledIndex(selected_, static_cast<int64_t>(options_.size())));
}

void SelectValue::toggleDisabled(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(options_.size())) return;
    std::set<int64_t> indices = disabledIndices_;
    if (indices.contains(index)) {
        indices.erase(index);
    } else {
        indices.insert(index);
        if (indices.size() >= options_.size()) return;
    }
    setDisabledIndices(std::move(indices));
}

void SelectValue::setSelectedOption(std::string label) {
    // A label that is not in the list changes nothing, not even the stored label.
    auto found = std::find(options_.begin(), options_.end(), label);
    if (found == options_.end()) return;
    selectedOption_ = std::move(label);
    int64_t index = found - options_.begin();
    MainQueue::async([weak = weak_from_this(), index] {
        if (auto self = weak.lock()) self->setSelected(index);
    });
}

void SelectValue::updateOptions(std::vector<std::string> options) {
    if (options.empty() || options == options_) return;
    std::optional<std::string> remembered;
    if (selected_ >= 0 && selected_ < static_cast<int64_t>(options_.size()))
        remembered = options_[static_cast<size_t>(selected_)];
    std::set<std::string> disabledLabels;
    for (int64_t index : disabledIndices_)
        if (index >= 0 && index < static_cast<int64_t>(options_.size()))
            disabledLabels.insert(options_[static_cast<size_t>(index)]);

    options_ = std::move(options);
    writeRenderSide([count = static_cast<int64_t>(options_.size())](SelectValue& self) { self.renderOptionCount_ = count; });

    std::set<int64_t> disabled;
    for (size_t i = 0; i < options_.size(); ++i)
        if (disabledLabels.contains(options_[i])) disabled.insert(static_cast<int64_t>(i));
    setDisabledIndices(std::move(disabled));

    int64_t index = 0;
    if (remembered) {
        auto found = std::find(options_.begin(), options_.end(), *remembered);
        if (found != options_.end()) index = found - options_.begin();
    }
    setSelected(index);
    setSelectedOption(options_[static_cast<size_t>(index)]);
    display_->selectedIndex = index;
}

// MARK: Mapping hooks

void SelectValue::setMap(std::optional<ParameterSourceData> map) {
    objectWillChange.emit();
    map_ = std::move(map);
    writeRenderSide([map = map_](SelectValue& self) {
        self.renderCache_.map = map;
        self.renderCache_.needsUpdate = false;
    });
    if (map_) createModulatorsIfNeeded(*this, *map_);
}

// The frame reads the LFO and the sequencer through its own copies, so that the interface can
// replace them while a frame runs.
void SelectValue::setLfo(std::shared_ptr<LFOSlave> lfo) {
    objectWillChange.emit();
    lfo_ = std::move(lfo);
    writeRenderSide([lfo = lfo_](SelectValue& self) { self._renderLFO = lfo; });
}

void SelectValue::setSequencer(std::shared_ptr<Sequencer> sequencer) {
    objectWillChange.emit();
    sequencer_ = std::move(sequencer);
    writeRenderSide([sequencer = sequencer_](SelectValue& self) { self._renderSequencer = sequencer; });
}

void SelectValue::setLaserLFO(std::shared_ptr<LaserLFO> laserLFO) {
    objectWillChange.emit();
    laserLFO_ = std::move(laserLFO);
}

void SelectValue::setLoopRecorder(std::shared_ptr<LoopRecorder> loopRecorder) {
    objectWillChange.emit();
    loopRecorder_ = std::move(loopRecorder);
}

// MARK: Mapping clipboard

std::optional<ParameterMappingCopyData> SelectValue::makeMappingCopy(MIDIParameterMappings* midiManager) const {
    if (!map_) return std::nullopt;
    ParameterMappingCopyData copy;
    copy.map = map_;
    if (midiManager) copy.midiMap = midiManager->snapshotForParameter(id_);
    copy.scale = scale_;
    if (lfo_) {
        copy.lfo = copyOfLFOSettings(*lfo_);
        const std::shared_ptr<FloatValue>& trigger = lfo_->triggerSource();
        if (trigger && trigger->map()) {
            copy.triggerSourceMap = trigger->map();
            if (midiManager) copy.triggerSourceMidiMap = midiManager->snapshotForParameter(trigger->id());
        }
    }
    if (sequencer_) copy.sequencer = sequencer_->makeCopy();
    return copy;
}

void SelectValue::applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager) {
    setMap(copy.map);
    if (copy.midiMap && midiManager) midiManager->applySnapshot(*copy.midiMap, id_);
    if (copy.scale && copy.scale != scale_) {
        // Each setter posts the shaper's render copy to the render queue, then stores.
        const MinMaxValue& from = *copy.scale;
        scale_->setMinValue(from.minValue());
        scale_->setMaxValue(from.maxValue());
        scale_->setTresholdMin(from.tresholdMin());
        scale_->setTresholdMax(from.tresholdMax());
        scale_->setOffset(from.offset());
        scale_->setInvertValue(from.invertValue());
        scale_->setSmoothingActive(from.smoothingActive());
        scale_->copySettings(from);
    }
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

bool SelectValue::isRenderDisabled(int64_t index) const {
    return std::binary_search(renderDisabledIndices_.begin(), renderDisabledIndices_.end(), index);
}

int64_t SelectValue::renderNearestEnabledIndex(int64_t n) const {
    return nearestEnabled(n, renderOptionCount_, !renderDisabledIndices_.empty(),
                          [this](int64_t index) { return isRenderDisabled(index); });
}

bool SelectValue::updateForFrame(Track* track, Project* project, Chain* chain) {
    bool mapped = renderCache_.map.has_value();
    int64_t count = renderOptionCount_;
    int64_t index;
    if (!mapped) {
        index = renderCache_.value;
    } else {
        const ParameterSourceData& mapping = *renderCache_.map;
        float position = static_cast<float>(renderCache_.value);
        if (count > 2) position /= static_cast<float>(count - 1);
        if (mapping.mappingEnabled) {
            Readers readers(*this, track, project, chain);
            float time = project ? project->time().time : 0.0f;
            position = mapping.resolveSelectValue(track, project, chain, id_, time, position, readers);
        }
        float shaped = renderScale_->apply(position);
        if (count < 2) {
            index = 0;
        } else {
            // A source that yields NaN, an infinity or a shaped value below 0 gives the first
            // option rather than an index no option has.
            float scaled = shaped * static_cast<float>(count);
            if (!(scaled >= 0))
                index = 0;
            else if (scaled >= static_cast<float>(count))
                index = count - 1;
            else
                index = static_cast<int64_t>(scaled);
        }
    }
    if (!renderDisabledIndices_.empty() && isRenderDisabled(index)) index = renderNearestEnabledIndex(index);

    bool changed = index != renderedValue();
    if (changed) {
        renderedValue_.store(index, std::memory_order_relaxed);
        scheduleDisplayUpdate(index);
    }
    renderCache_.lastRenderedValue = index;
    renderCache_.lastFrameWasDirty = changed || mapped;
    return changed || mapped;
}

bool SelectValue::refreshRenderedValue() {
    int64_t index = renderCache_.value;
    if (!renderDisabledIndices_.empty() && isRenderDisabled(index)) index = renderNearestEnabledIndex(index);
    if (index == renderedValue()) return false;
    renderedValue_.store(index, std::memory_order_relaxed);
    scheduleDisplayUpdate(index);
    return true;
}

void SelectValue::scheduleDisplayUpdate(int64_t index) {
    if (!wantsDisplayUpdates()) return;
    double now = RenderClock::now();
    if (now - lastDisplayUpdateTime_ < displayUpdateInterval) return;
    lastDisplayUpdateTime_ = now;
    MainQueue::async([weak = weak_from_this(), index] {
        if (auto self = weak.lock()) self->display_->selectedIndex = index;
    });
}

// MARK: Stored form

std::shared_ptr<SelectValue> SelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = create({}, 0);
    value->isBeingBuilt_ = true;
    int64_t index = 0;
    try {
        try {
            if (auto id = container.decodeIfPresent<UUID>("id")) value->id_ = *id;
        } catch (const DecodingError&) {
        }
        // An older kind of option list is read and dropped: every value holds isf.
        (void)container.decodeIfPresent<SelectSource>("source");
        try {
            index = container.decodeIfPresent<int64_t>("selected").value_or(0);
        } catch (const DecodingError&) {
        }
        std::vector<std::string> options;
        try {
            options = decodeBoundedListIfPresent<std::string>(container, "options", limits::maximumListLength)
                          .value_or(options);
        } catch (const DecodingError&) {
        }
        // A stored index outside the list would reach renderers as an option that is not there.
        index = clampedIndex(index, options.size());
        value->selectedOption_ = options.empty() ? std::string() : options[static_cast<size_t>(index)];
        value->options_ = std::move(options);
        value->renderOptionCount_ = static_cast<int64_t>(value->options_.size());
        value->setSelected(index);
        value->setMap(decodeMappingSource(container, "map"));
        value->setLfo(container.decodeIfPresent<std::shared_ptr<LFOSlave>>("lfo").value_or(nullptr));
        value->setSequencer(container.decodeIfPresent<std::shared_ptr<Sequencer>>("sequencer").value_or(nullptr));
        std::shared_ptr<MinMaxValue> scale;
        try {
            scale = container.decodeIfPresent<std::shared_ptr<MinMaxValue>>("scale").value_or(nullptr);
        } catch (const DecodingError&) {
        }
        value->scale_ = scale ? scale : MinMaxValue::create();
        value->renderScale_ = value->scale_;
        value->observeScale();
        std::vector<int64_t> disabled;
        try {
            disabled = decodeBoundedListIfPresent<int64_t>(container, "disabled_indices", limits::maximumListLength)
                           .value_or(disabled);
        } catch (const DecodingError&) {
        }
        value->setDisabledIndices(std::set<int64_t>(disabled.begin(), disabled.end()));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("SelectValue", decoder, "Wrong type for Select Value");
    }
    value->renderCache_ = ParameterRenderCache<int64_t>{};
    value->renderCache_.map = value->map_;
    value->renderCache_.value = index;
    value->renderCache_.needsUpdate = true;
    value->renderCache_.lastRenderedValue = -1;
    value->display_->selectedIndex = index;
    value->isBeingBuilt_ = false;
    return value;
}

void SelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id_);
    container.encode("selected", selected_);
    container.encode("options", options_);
    container.encodeIfPresent("map", map_);
    if (lfo_) container.encode("lfo", lfo_);
    if (sequencer_) container.encode("sequencer", sequencer_);
    container.encode("scale", scale_);
    if (!disabledIndices_.empty())
        container.encode("disabled_indices", std::vector<int64_t>(disabledIndices_.begin(), disabledIndices_.end()));
}

}  // namespace quillora
