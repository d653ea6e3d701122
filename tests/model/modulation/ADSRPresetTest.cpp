#include "model/modulation/ADSRPreset.h"

#include <gtest/gtest.h>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/ADSRPresetManager.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

float ranged(const FloatValueSimple& stage) {
    auto [minimum, maximum] = stage.range();
    return minimum + (maximum - minimum) * stage.inputValue();
}

const ADSRPreset& builtIn(const std::string& name) {
    for (const ADSRPreset& preset : ADSRPreset::builtIn())
        if (preset.name == name) return preset;
    throw std::runtime_error("no preset " + name);
}

TEST(ADSRPresetTest, BuiltInPresetsOnTheInitialRanges) {
    ASSERT_EQ(ADSRPreset::builtIn().size(), 8u);
    EXPECT_EQ(ADSRPreset::builtIn().front().name, "Pluck");
    EXPECT_EQ(ADSRPreset::builtIn().back().icon, "ferry.fill");
    struct Case {
        const char* name;
        float attack, decay, sustain, release;
    };
    const Case cases[] = {{"Pluck", 2, 180, 0, 80},  {"Gate", 2, 0, 1, 2},      {"Pad", 800, 200, 0.8f, 1500},
                          {"Swell", 1500, 100, 0.9f, 800}, {"Organ", 5, 0, 1, 10}};
    for (const Case& c : cases) {
        auto envelope = ADSREnvelope::create();
        builtIn(c.name).apply(*envelope);
        EXPECT_NEAR(ranged(envelope->attack()), c.attack, 1e-3) << c.name;
        EXPECT_NEAR(ranged(envelope->decay()), c.decay, 1e-3) << c.name;
        EXPECT_NEAR(ranged(envelope->sustain()), c.sustain, 1e-6) << c.name;
        EXPECT_NEAR(ranged(envelope->release()), c.release, 1e-3) << c.name;
    }
    testing::waitForRenderQueue();
}

TEST(ADSRPresetTest, ApplyKeepsTheStageRangesAndReachesTheThreadCopies) {
    auto envelope = ADSREnvelope::create();
    envelope->release().setCustomRange(FloatValueSimple::Range{0, 1000});
    builtIn("Gate").apply(*envelope);
    testing::waitForRenderQueue();
    EXPECT_NEAR(ranged(envelope->release()), 0.6667f, 1e-4);
    EXPECT_FLOAT_EQ(envelope->sustain().threadInputValue(), 1);
    EXPECT_FLOAT_EQ(envelope->release().threadRangedInput(), envelope->release().inputValue() * 1000);
}

TEST(ADSRPresetTest, MakePresetThenApplyReproducesTheInputs) {
    auto source = ADSREnvelope::create();
    source->attack().setInputValue(0.123f);
    source->sustain().setInputValue(0.42f);
    ADSRPreset preset = ADSRPresetManager::makePreset("Mine", *source);
    EXPECT_EQ(preset.icon, "slider.horizontal.3");
    auto target = ADSREnvelope::create();
    preset.apply(*target);
    EXPECT_EQ(target->attack().inputValue(), source->attack().inputValue());
    EXPECT_EQ(target->decay().inputValue(), source->decay().inputValue());
    EXPECT_EQ(target->sustain().inputValue(), source->sustain().inputValue());
    EXPECT_EQ(target->release().inputValue(), source->release().inputValue());
    testing::waitForRenderQueue();
}

TEST(ADSRPresetTest, StoredFormNeedsEveryKey) {
    ADSRPreset preset = builtIn("Stab");
    EXPECT_EQ(decodeFromJSON<ADSRPreset>(encodeToJSON(preset)), preset);
    nlohmann::json stored = encodeToJSON(preset);
    stored.erase("icon");
    EXPECT_THROW(decodeFromJSON<ADSRPreset>(stored), DecodingError);
}

}  // namespace
}  // namespace quillora
