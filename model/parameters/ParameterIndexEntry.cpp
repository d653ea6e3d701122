#include "model/parameters/ParameterIndexEntry.h"

#include <algorithm>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/SequencerStepValue.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/FloatValueRenderer.h"
#include "model/values/SelectValue.h"

namespace quillora {
namespace {

// The closures every kind of entry has, over the value's own mapping property.
template <class Value>
ParameterIndexEntry commonEntry(const std::shared_ptr<Value>& value, std::string path) {
    ParameterIndexEntry entry;
    entry.id = value->id();
    entry.path = std::move(path);
    entry.clearIfSource = [value](ParameterSource source) {
        if (value->map() && value->map()->source == source) value->setMap(std::nullopt);
    };
    entry.readMap = [value] { return value->map(); };
    entry.setMap = [value](std::optional<ParameterSourceData> map) { value->setMap(std::move(map)); };
    entry.reassignId = [value] { value->replaceId(UUID::random()); };
    entry.readLocalSequencer = [value]() -> std::shared_ptr<Sequencer> {
        if (value->map() && value->map()->source == ParameterSource::sequencer) return value->sequencer();
        return nullptr;
    };
    return entry;
}

// Milliseconds of a time stage: its position within its range, in single precision.
float stageTime(const FloatValueSimple& setting) {
    auto [low, high] = setting.range();
    return low + (high - low) * setting.inputValue();
}

}  // namespace

ParameterIndexEntry ParameterIndexEntry::initFloat(std::shared_ptr<FloatValue> value, std::string path) {
    ParameterIndexEntry entry = commonEntry(value, std::move(path));
    entry.readManualValue = [value] { return value->inputValue(); };
    entry.writeManualValue = [value](float number) { value->setInputValue(number); };
    entry.readMappingEnabled = [value] {
        if (const auto& input = value->mappingEnabledInput()) return input->cachedRenderValue();
        if (value->map()) return value->map()->mappingEnabled;
        return true;
    };
    entry.stampADSRToSequencer = [value](const ADSREnvelope& envelope) { stampADSR(*value, envelope); };
    entry.readSnapshotValue = [value] { return value->displayedValue(); };
    entry.writeSnapshotValue = [value](float number) { value->setValue(number); };
    entry.floatValue = std::move(value);
    return entry;
}

ParameterIndexEntry ParameterIndexEntry::initBool(std::shared_ptr<BoolValue> value, std::string path) {
    return commonEntry(value, std::move(path));
}

ParameterIndexEntry ParameterIndexEntry::initSelect(std::shared_ptr<SelectValue> value, std::string path) {
    return commonEntry(value, std::move(path));
}

std::vector<ParameterIndexEntry> ParameterIndexEntry::labelledFloatEntries(
    const std::vector<std::shared_ptr<FloatValue>>& values, const std::vector<std::string_view>& labels,
    const std::string& prefix) {
    size_t count = std::min(values.size(), labels.size());
    std::vector<ParameterIndexEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string path = prefix;
        path += separator;
        path += labels[i];
        entries.push_back(initFloat(values[i], std::move(path)));
    }
    return entries;
}

std::vector<ParameterIndexEntry> ParameterIndexEntry::hsvIndexEntries(const std::shared_ptr<ColorValue>& color,
                                                                      const std::string& prefix) {
    std::vector<ParameterIndexEntry> entries;
    if (!color) return entries;
    entries.reserve(3);
    entries.push_back(initFloat(color->h(), prefix + " H"));
    entries.push_back(initFloat(color->s(), prefix + " S"));
    entries.push_back(initFloat(color->v(), prefix + " V"));
    return entries;
}

void ParameterIndexEntry::stampADSR(FloatValue& value, const ADSREnvelope& envelope) {
    const auto& sequencer = value.sequencer();
    if (!sequencer) return;
    const auto& steps = sequencer->stepValues();
    size_t n = steps.size();
    if (n == 0) return;
    double attack = stageTime(envelope.attack());
    double decay = stageTime(envelope.decay());
    double release = stageTime(envelope.release());
    double sustain = envelope.sustain().inputValue();
    double holdEnd = attack + decay + 500;
    double total = std::max(1.0, holdEnd + release);
    for (size_t i = 0; i < n; ++i) {
        double t = (static_cast<double>(i) + 0.5) / static_cast<double>(n) * total;
        double level = 0;
        if (t <= attack)
            level = attack > 0 ? t / attack : 1;
        else if (t <= attack + decay)
            level = decay > 0 ? 1 - (t - attack) / decay * (1 - sustain) : sustain;
        else if (t <= holdEnd)
            level = sustain;
        else
            level = release > 0 ? (1 - (t - attack - decay - 500) / release) * sustain : 0;
        if (!(level >= 0)) level = 0;
        if (level >= 1) level = 1;
        steps[i]->setValue(static_cast<float>(level));
    }
}

}  // namespace quillora
