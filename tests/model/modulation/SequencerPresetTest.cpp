#include "model/modulation/SequencerPreset.h"

#include <gtest/gtest.h>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/Sequencer.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

std::shared_ptr<Sequencer> withSteps(size_t count) {
    std::vector<float> levels(count);
    for (size_t i = 0; i < count; ++i) levels[i] = static_cast<float>(i + 1) / 100;
    nlohmann::json stored = {{"multiplier", 512}, {"active_steps", 6}, {"step_values", levels}, {"is_paused", false}};
    return decodeFromJSON<std::shared_ptr<Sequencer>>(stored);
}

TEST(SequencerPresetTest, CaptureKeepsAtMostSixteenSteps) {
    auto sequencer = withSteps(20);
    sequencer->stepValues()[1]->setCondition(TrigCondition::probability(0.5f));
    sequencer->envelope().setEnabled(true);
    sequencer->envelope().decay().setInputValue(0.25f);
    SequencerPreset preset = SequencerPreset::capture(*sequencer, "Busy");
    EXPECT_EQ(preset.steps.size(), 16u);
    EXPECT_EQ(preset.steps[1].condition, TrigCondition::probability(0.5f));
    EXPECT_EQ(preset.activeSteps, 6);
    EXPECT_EQ(preset.multiplier, TimeMultiplier::x512);
    EXPECT_TRUE(preset.isUserPreset);
    EXPECT_TRUE(preset.adsrEnabled);
    EXPECT_FLOAT_EQ(preset.decayMs, 500);
    EXPECT_NEAR(preset.attackMs, 10, 1e-4);
    EXPECT_FLOAT_EQ(preset.sustainLevel, 0);  // the sequencer's default envelope
    EXPECT_TRUE(UUID::fromString(preset.id));

    auto small = withSteps(8);
    preset.apply(*small);
    EXPECT_FLOAT_EQ(small->stepValues()[7]->value(), 0.08f);
    EXPECT_EQ(small->stepValues()[1]->renderCondition(), TrigCondition::probability(0.5f));
    testing::settle();
}

TEST(SequencerPresetTest, ApplyClearsTheStepsBeyondThePreset) {
    SequencerPreset preset;
    preset.id = "p";
    preset.name = "Four";
    preset.activeSteps = 4;
    preset.multiplier = TimeMultiplier::x128;
    preset.timeSource = TimeSource::timeConstant;
    for (float level : {1.0f, 0.0f, 0.5f, 0.25f}) preset.steps.push_back({level, true, std::nullopt});
    preset.steps[3].isActive = false;
    preset.attackMs = 40;
    preset.releaseMs = 600;
    preset.sustainLevel = 0.3f;
    auto sequencer = Sequencer::create();
    for (auto& step : sequencer->stepValues()) {
        step->setValue(0.9f);
        step->setIsActive(false);
        step->setCondition(TrigCondition::fill());
    }
    preset.apply(*sequencer);
    testing::settle();
    EXPECT_EQ(sequencer->activeSteps(), 4);
    EXPECT_EQ(sequencer->timeWrapper(), (TimeWrapper{TimeSource::timeConstant, TimeMultiplier::x128}));
    EXPECT_FLOAT_EQ(sequencer->stepValues()[2]->renderValue(), 0.5f);
    EXPECT_FALSE(sequencer->stepValues()[3]->renderIsActive());
    EXPECT_FALSE(sequencer->stepValues()[0]->condition());
    for (size_t i = 4; i < 16; ++i) {
        EXPECT_FLOAT_EQ(sequencer->stepValues()[i]->value(), 0);
        EXPECT_TRUE(sequencer->stepValues()[i]->renderIsActive());
        EXPECT_FALSE(sequencer->stepValues()[i]->renderHasCondition());
    }
    ADSREnvelope& envelope = sequencer->envelope();
    EXPECT_FALSE(envelope.enabled());
    EXPECT_NEAR(envelope.attack().threadRangedInput(), 40, 1e-3);
    EXPECT_NEAR(envelope.decay().threadRangedInput(), 200, 1e-3);
    EXPECT_NEAR(envelope.release().inputValue(), 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(envelope.sustain().threadInputValue(), 0.3f);
}

TEST(SequencerPresetTest, ChoicesWhilePlayingWaitAndOnlyTheLastIsApplied) {
    auto sequencer = Sequencer::create();
    sequencer->setMultiplier(TimeMultiplier::x1);
    sequencer->evaluate(6.5f, 1);  // playing
    SequencerPreset first;
    first.activeSteps = 3;
    SequencerPreset second;
    second.activeSteps = 5;
    first.applyOrQueue(sequencer);
    second.applyOrQueue(sequencer);
    EXPECT_EQ(sequencer->activeSteps(), 8);
    sequencer->evaluate(0.5f, 2);  // loop boundary
    MainQueue::drain();
    EXPECT_EQ(sequencer->activeSteps(), 5);
    EXPECT_FALSE(sequencer->hasPendingChange());
    testing::settle();
}

TEST(SequencerPresetTest, StoredFormDefaultsAndRequiredKeys) {
    auto preset = decodeFromBytes<SequencerPreset>(R"({"id":"x","name":"Old","activeSteps":3,"multiplier":1024})");
    EXPECT_TRUE(preset.isUserPreset);
    EXPECT_FLOAT_EQ(preset.decayMs, 200);
    EXPECT_FLOAT_EQ(preset.sustainLevel, 0.8f);
    EXPECT_EQ(preset.timeSource, TimeSource::time);
    EXPECT_TRUE(preset.steps.empty());
    EXPECT_EQ(decodeFromJSON<SequencerPreset>(encodeToJSON(preset)), preset);
    for (const char* bad : {R"({"name":"a","activeSteps":3,"multiplier":1024})",
                            R"({"id":"x","name":"a","activeSteps":3,"multiplier":6})",
                            R"({"id":"x","name":"a","activeSteps":3,"multiplier":1024,"steps":[{"value":1}]})",
                            R"({"id":"x","name":"a","activeSteps":"3","multiplier":1024})"})
        EXPECT_THROW(decodeFromBytes<SequencerPreset>(bad), DecodingError) << bad;
}

// Stored counts are bounded: the step list by the cap, the step count (through the setter) by
// the steps the sequencer has.
TEST(SequencerPresetTest, StoredCountsAreBounded) {
    nlohmann::json stored = {{"id", "x"}, {"name", "Many"}, {"activeSteps", INT64_MAX}, {"multiplier", 1024}};
    stored["steps"] = std::vector<nlohmann::json>(limits::maximumSequencerSteps + 10, {{"value", 1}, {"isActive", true}});
    auto preset = decodeFromJSON<SequencerPreset>(stored);
    EXPECT_EQ(preset.steps.size(), limits::maximumSequencerSteps);
    auto sequencer = Sequencer::create();
    preset.apply(*sequencer);
    EXPECT_EQ(sequencer->activeSteps(), Sequencer::defaultStepCount);
}

}  // namespace
}  // namespace quillora
