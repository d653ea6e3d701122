#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/parameters/InteractableParameter.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/ParameterMappingCopyData.h"
#include "model/parameters/ParameterRenderCache.h"
#include "model/parameters/WorldReidentifiable.h"
#include "model/values/SelectSource.h"
#include "model/values/SelectValueDisplay.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class Chain;
class MIDIParameterMappings;
class Project;
class Track;

// The value of a choice among option labels (an ISF input with named values, a blend mode, a
// font, a mode switch). The user picks an index; a mapping with the same modulators as a float
// value can drive it instead. Single options can be disabled so that neither a pick nor a mapped
// value rests on them.
//
// Thread rules as for FloatValue: the observable members are set on the main thread, and what
// the frame evaluation reads of them (the selection, the mapping, the option count, the
// disabled options, the modulators, the shaper) reaches its render-side copies through the
// render-side write rule. The frame posts the index views show to the main queue, at most
// every 1/30 s and only while a view asks for it.
class SelectValue : public MappableParameter,
                    public WorldReidentifiable,
                    public InteractableParameter,
                    public std::enable_shared_from_this<SelectValue> {
    struct Token {};

public:
    // The index is clamped into the list (0 for an empty list).
    static std::shared_ptr<SelectValue> create(std::vector<std::string> options, int64_t index);
    SelectValue(Token, std::vector<std::string> options, int64_t index);
    ~SelectValue() override;
    SelectValue(const SelectValue&) = delete;
    SelectValue& operator=(const SelectValue&) = delete;

    const UUID& id() const override { return id_; }
    void replaceId(const UUID& id) override { id_ = id; }
    friend bool operator==(const SelectValue& a, const SelectValue& b) { return a.id_ == b.id_; }

    // The selection (main thread). Setting an index that is disabled moves it to the nearest
    // enabled one before returning.
    int64_t selected() const { return selected_; }
    void setSelected(int64_t index);
    // Nearest enabled index to n among count options: n itself when it is enabled; else the
    // lower neighbour first at each distance, never wrapping; n when none is enabled.
    int64_t nearestEnabledIndex(int64_t n, int64_t count) const;

    const std::set<int64_t>& disabledIndices() const { return disabledIndices_; }
    // A set that would disable every option is refused.
    void setDisabledIndices(std::set<int64_t> indices);
    // Enables a disabled option, or disables an enabled one unless it is the last enabled.
    void toggleDisabled(int64_t index);

    SelectSource source() const { return SelectSource::isf; }
    const std::vector<std::string>& options() const { return options_; }
    // Replaces the labels, keeping the selection and the disabled options by label.
    void updateOptions(std::vector<std::string> options);
    const std::string& selectedOption() const { return selectedOption_; }
    // Selects the first option with this label, one main-queue turn later; an unknown label
    // changes no selection.
    void setSelectedOption(std::string label);

    // The index views show while a mapping drives the value.
    SelectValueDisplay& display() { return *display_; }
    // Set while a view shows the live index (the mapping popover).
    bool wantsDisplayUpdates() const { return wantsDisplayUpdates_.load(std::memory_order_relaxed); }
    void setWantsDisplayUpdates(bool wants) { wantsDisplayUpdates_.store(wants, std::memory_order_relaxed); }
    double displayUpdateInterval = 1.0 / 30.0;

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
    bool isLaserHSVParameter() const override { return false; }
    const std::shared_ptr<MinMaxValue>& scale() const override { return scale_; }
    bool isMapped() const { return map_.has_value(); }

    // The mapping clipboard (main thread). The copy shares this value's shaper.
    std::optional<ParameterMappingCopyData> makeMappingCopy(MIDIParameterMappings* midiManager) const;
    void applyMappingCopy(const ParameterMappingCopyData& copy, MIDIParameterMappings* midiManager);

    // Render thread, inside the render pass: the frame evaluation. Answers whether the index
    // changed or the value is mapped; leaves the index in renderedValue.
    bool updateForFrame(Track* track, Project* project, Chain* chain);
    // The frame step of a value that is never mapped: the selection, moved off a disabled
    // option. Answers whether renderedValue changed.
    bool refreshRenderedValue();
    // Posts the index to the display when a view wants it and 1/30 s have passed.
    void scheduleDisplayUpdate(int64_t index);

    // Render side.
    int64_t renderedValue() const { return renderedValue_.load(std::memory_order_relaxed); }
    const ParameterRenderCache<int64_t>& renderCache() const { return renderCache_; }
    bool isMappedOnRenderThread() const { return renderCache_.map.has_value(); }
    double lastDisplayUpdateTime() const { return lastDisplayUpdateTime_; }

    // Stored form (snake-case keys). An unreadable "source", "lfo" or "sequencer" is a "Wrong
    // type for Select Value" type mismatch; other entries fall back to their defaults.
    static std::shared_ptr<SelectValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    class Readers;

    void writeRenderSide(std::function<void(SelectValue&)> write);
    void observeScale();
    int64_t renderNearestEnabledIndex(int64_t n) const;
    bool isRenderDisabled(int64_t index) const;

    // Render side, read by every frame evaluation.
    ParameterRenderCache<int64_t> renderCache_;
    int64_t renderOptionCount_ = 0;
    std::vector<int64_t> renderDisabledIndices_;  // sorted
    std::shared_ptr<MinMaxValue> renderScale_;
    std::shared_ptr<LFOSlave> _renderLFO;
    std::shared_ptr<Sequencer> _renderSequencer;
    std::atomic<int64_t> renderedValue_{0};
    double lastDisplayUpdateTime_ = 0;
    std::atomic<bool> wantsDisplayUpdates_{false};
    bool isBeingBuilt_ = false;

    // Interface side.
    UUID id_ = UUID::random();
    int64_t selected_ = 0;
    std::shared_ptr<SelectValueDisplay> display_;
    std::set<int64_t> disabledIndices_;
    std::vector<std::string> options_;
    std::string selectedOption_;
    std::optional<ParameterSourceData> map_;
    std::shared_ptr<LFOSlave> lfo_;
    std::shared_ptr<Sequencer> sequencer_;
    std::shared_ptr<LaserLFO> laserLFO_;
    std::shared_ptr<LoopRecorder> loopRecorder_;
    std::shared_ptr<MinMaxValue> scale_;
    Subscription scaleObserver_;
};

template <>
struct Coding<SelectValue> {
    static std::string typeName() { return "SelectValue"; }
    static std::shared_ptr<SelectValue> decode(const Decoder& decoder) { return SelectValue::decode(decoder); }
    static void encode(Encoder& encoder, const SelectValue& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::SelectValue> {
    size_t operator()(const quillora::SelectValue& value) const noexcept {
        return std::hash<quillora::UUID>()(value.id());
    }
};
