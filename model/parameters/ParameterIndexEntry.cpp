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

// The closures every kind of entry has, over the value's own mapping property. They capture
// the bare object: the entry's valueObject owns it.
template <class Value>
ParameterIndexEntry commonEntry(const std::shared_ptr<Value>& value, std::string path) {
    ParameterIndexEntry entry;
    Value* target = value.get();
    entry.id = target->id();
    entry.path = std::move(path);
    entry.clearIfSource = [target](ParameterSource source) {
        if (target->map() && target->map()->source == source) target->setMap(std::nullopt);
    };
    entry.readMap = [target] { return target->map(); };
    entry.setMap = [target](std::optional<ParameterSourceData> map) { target->setMap(std::move(map)); };
    entry.reassignId = [target] { target->replaceId(UUID::random()); };
    entry.readLocalSequencer = [target]() -> std::shared_ptr<Sequencer> {
        if (target->map() && target->map()->source == ParameterSource::sequencer) return target->sequencer();
        return nullptr;
    };
    entry.valueObject = value;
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
    FloatValue* target = value.get();
    entry.readManualValue = [target] { return target->inputValue(); };
    entry.writeManualValue = [target](float number) { target->setInputValue(number); };
    entry.readMappingEnabled = [target] {
        if (const auto& input = target->mappingEnabledInput()) return input->cachedRenderValue();
        if (target->map()) return target->map()->mappingEnabled;
        return true;
    };
    entry.stampADSRToSequencer = [target](const ADSREnvelope& envelope) { stampADSR(*target, envelope); };
    entry.readSnapshotValue = [target] { return target->displayedValue(); };
    entry.writeSnapshotValue = [target](float number) { target->setValue(number); };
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
