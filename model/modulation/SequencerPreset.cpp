#include "model/modulation/SequencerPreset.h"

#include <algorithm>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/Sequencer.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {
namespace {

float rangedInput(const FloatValueSimple& setting) {
    auto [minimum, maximum] = setting.range();
    return minimum + setting.inputValue() * (maximum - minimum);
}

}  // namespace

SequencerPreset SequencerPreset::capture(const Sequencer& sequencer, std::string name) {
    SequencerPreset preset;
    size_t count = std::min(maximumSteps, sequencer.stepValues().size());
    for (size_t i = 0; i < count; ++i) {
        const SequencerStepValue& step = *sequencer.stepValues()[i];
        preset.steps.push_back(SequencerStepSnapshot{step.value(), step.isActive(), step.condition()});
    }
    preset.id = UUID::random().uuidString();
    preset.name = std::move(name);
    preset.isUserPreset = true;
    preset.activeSteps = sequencer.activeSteps();
    preset.multiplier = sequencer.multiplier();
    preset.timeSource = sequencer.timeSource();
    const ADSREnvelope& envelope = sequencer.envelope();
    preset.adsrEnabled = envelope.enabled();
    preset.attackMs = rangedInput(envelope.attack());
    preset.decayMs = rangedInput(envelope.decay());
    preset.sustainLevel = envelope.sustain().inputValue();
    preset.releaseMs = rangedInput(envelope.release());
    return preset;
}

void SequencerPreset::apply(Sequencer& sequencer) const {
    // The setters refresh the time wrapper and the step count's render copy and condition state.
    sequencer.setTimeSource(timeSource);
    sequencer.setMultiplier(multiplier);
    sequencer.setActiveSteps(static_cast<int>(std::clamp<int64_t>(activeSteps, INT32_MIN, INT32_MAX)));
    const auto& stepValues = sequencer.stepValues();
    size_t snapshots = std::min(maximumSteps, steps.size());
    size_t i = 0;
    for (; i < snapshots && i < stepValues.size(); ++i) {
        stepValues[i]->setValue(steps[i].value);
        stepValues[i]->setIsActive(steps[i].isActive);
        stepValues[i]->setCondition(steps[i].condition);
    }
    for (; i < maximumSteps && i < stepValues.size(); ++i) {
        stepValues[i]->setValue(0);
        stepValues[i]->setIsActive(true);
        stepValues[i]->setCondition(std::nullopt);
    }
    ADSREnvelope& envelope = sequencer.envelope();
    envelope.setEnabled(adsrEnabled);
    envelope.attack().setRangeValue(attackMs);
    envelope.decay().setRangeValue(decayMs);
    envelope.release().setRangeValue(releaseMs);
    envelope.sustain().setInputValue(sustainLevel);
}

void SequencerPreset::applyOrQueue(const std::shared_ptr<Sequencer>& sequencer) const {
    // The waiting change lives in the sequencer: it holds the sequencer weakly.
    sequencer->applyOrQueue([weak = std::weak_ptr<Sequencer>(sequencer), preset = *this] {
        if (auto target = weak.lock()) preset.apply(*target);
    });
}

SequencerPreset SequencerPreset::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    SequencerPreset preset;
    preset.id = container.decode<std::string>("id");
    preset.name = container.decode<std::string>("name");
    preset.isUserPreset = container.decodeIfPresent<bool>("isUserPreset").value_or(true);
    preset.activeSteps = container.decode<int64_t>("activeSteps");
    preset.multiplier = container.decode<TimeMultiplier>("multiplier");
    preset.timeSource = container.decodeIfPresent<TimeSource>("timeSource").value_or(TimeSource::time);
    if (container.contains("steps") && !container.decodeNil("steps")) {
        // Steps beyond the cap are not read; an unreadable step fails the preset, as it would
        // shift the steps after it.
        UnkeyedDecodingContainer steps = container.nestedUnkeyedContainer("steps");
        size_t count = std::min(steps.count(), limits::maximumSequencerSteps);
        preset.steps.reserve(count);
        while (preset.steps.size() < count) preset.steps.push_back(steps.decode<SequencerStepSnapshot>());
    }
    preset.adsrEnabled = container.decodeIfPresent<bool>("adsrEnabled").value_or(false);
    preset.attackMs = container.decodeIfPresent<float>("attackMs").value_or(0);
    preset.decayMs = container.decodeIfPresent<float>("decayMs").value_or(200);
    preset.sustainLevel = container.decodeIfPresent<float>("sustainLevel").value_or(0.8f);
    preset.releaseMs = container.decodeIfPresent<float>("releaseMs").value_or(0);
    return preset;
}

void SequencerPreset::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name);
    container.encode("isUserPreset", isUserPreset);
    container.encode("activeSteps", activeSteps);
    container.encode("multiplier", multiplier);
    container.encode("timeSource", timeSource);
    container.encode("steps", steps);
    container.encode("adsrEnabled", adsrEnabled);
    container.encode("attackMs", attackMs);
    container.encode("decayMs", decayMs);
    container.encode("sustainLevel", sustainLevel);
    container.encode("releaseMs", releaseMs);
}

}  // namespace quillora
