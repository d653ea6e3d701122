#include "model/modulation/Sequencer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

std::shared_ptr<Sequencer> sequencerWithLevels(std::vector<float> levels, TimeMultiplier multiplier) {
    nlohmann::json stored = {{"multiplier", static_cast<int>(multiplier)},
                             {"active_steps", 8},
                             {"step_values", levels},
                             {"is_paused", false}};
    return decodeFromJSON<std::shared_ptr<Sequencer>>(stored);
}

TEST(SequencerTest, PositionFollowsTheClockAndTheOffset) {
    auto sequencer = sequencerWithLevels({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, TimeMultiplier::x16);
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.5f, 1), 0);  // position 0
    EXPECT_NEAR(sequencer->displayPosition(), 0, 1e-5);
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.55f, 2), 0);
    EXPECT_NEAR(sequencer->displayPosition(), 0.8f, 1e-4);
}

TEST(SequencerTest, SwingStretchesTheEvenStepOfEachPair) {
    auto sequencer = Sequencer::create();
    auto [fraction, step] = sequencer->locateStep(1.1f, 0.2f);
    EXPECT_EQ(step, 0);
    EXPECT_NEAR(fraction, 0.9167f, 1e-4);
    std::tie(fraction, step) = sequencer->locateStep(1.5f, 0.2f);
    EXPECT_EQ(step, 1);
    EXPECT_NEAR(fraction, 0.375f, 1e-5);
    sequencer->setActiveSteps(3);
    std::tie(fraction, step) = sequencer->locateStep(2.5f, 0.2f);
    EXPECT_EQ(step, 2);
    EXPECT_NEAR(fraction, 0.5f, 1e-6);
}

TEST(SequencerTest, SkippedStepsLetTheHighestPlay) {
    auto sequencer = sequencerWithLevels({0, 0, 0.2f, 0.9f, 0.9f, 0.5f, 0, 0}, TimeMultiplier::x1);
    sequencer->evaluate(1.2f, 1);
    EXPECT_FLOAT_EQ(sequencer->evaluate(5.3f, 2), 0.9f);
    EXPECT_EQ(sequencer->stepTick(), 2u);  // steps 1 then 3
}

TEST(SequencerTest, LoopsAreCountedOnLargeBackwardSteps) {
    auto sequencer = sequencerWithLevels({0, 0, 0, 0, 0, 0, 0, 0}, TimeMultiplier::x1);
    sequencer->evaluate(7.9f, 1);
    sequencer->evaluate(0.1f, 2);
    EXPECT_EQ(sequencer->cycleCount(), 1);
    sequencer->evaluate(4.5f, 3);
    sequencer->evaluate(0.5f, 4);
    EXPECT_EQ(sequencer->cycleCount(), 1);
}

TEST(SequencerTest, TiedStepsHoldThePreviousLevel) {
    nlohmann::json stored = nlohmann::json::parse(R"({"multiplier": 1, "active_steps": 8, "is_paused": false,
        "step_values": [{"value": 0.7}, {"value": 0.1, "is_active": false}]})");
    auto sequencer = decodeFromJSON<std::shared_ptr<Sequencer>>(stored);
    sequencer->evaluate(0.5f, 1);
    uint64_t ticks = sequencer->stepTick();
    EXPECT_FLOAT_EQ(sequencer->evaluate(1.5f, 2), 0.7f);
    EXPECT_EQ(sequencer->stepTick(), ticks);
    EXPECT_FLOAT_EQ(sequencer->evaluate(2.5f, 3), 0);  // beyond the stored steps
}

TEST(SequencerTest, StoredFormRoundTripsAndRejectsBadRequiredKeys) {
    auto sequencer = sequencerWithLevels({0.1f, 0.2f}, TimeMultiplier::x512);
    nlohmann::json stored = encodeToJSON(sequencer);
    EXPECT_EQ(stored["step_values"].size(), 2u);
    EXPECT_EQ(encodeToJSON(decodeFromJSON<std::shared_ptr<Sequencer>>(stored)), stored);
    EXPECT_EQ(sequencer->makeCopy()->stepValues()[1]->value(), 0.2f);
    try {
        decodeFromBytes<std::shared_ptr<Sequencer>>(R"({"multiplier":1,"active_steps":8,"step_values":[]})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Wrong type for Sequencer");
    }
}

}  // namespace
}  // namespace quillora
