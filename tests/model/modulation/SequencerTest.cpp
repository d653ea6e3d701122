#include "model/modulation/Sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/MinMaxValue.h"
#include "model/sources/TransportStamp.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/HostClock.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/LogCapture.h"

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

TEST(SequencerTest, PositionsThatRoundOntoTheEndOrAreNotFinitePlayTheFirstStep) {
    auto sequencer = sequencerWithLevels({0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, TimeMultiplier::x16);
    for (float t : {-1e-9f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FLOAT_EQ(sequencer->evaluate(t, 1), 0.9f) << t;
        EXPECT_NEAR(sequencer->displayPosition(), 0, 1e-5) << t;
    }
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
    // The stored count of 8 is bounded by the two steps there are: the loop starts over.
    EXPECT_EQ(sequencer->activeSteps(), 2);
    EXPECT_FLOAT_EQ(sequencer->evaluate(2.5f, 3), 0.7f);
}

// A tie holds the note: the envelope goes on from where the tied step found it.
TEST(SequencerTest, ATiedStepDoesNotStartTheEnvelopeOver) {
    auto sequencer = Sequencer::create();
    sequencer->setMultiplier(TimeMultiplier::x1);
    sequencer->setActiveSteps(3);
    sequencer->stepValues()[0]->setValue(0.8f);
    sequencer->stepValues()[1]->setIsActive(false);
    sequencer->stepValues()[2]->setIsActive(false);
    ADSREnvelope& envelope = sequencer->envelope();
    envelope.setEnabled(true);
    envelope.attack().setInputValue(0);
    envelope.decay().setInputValue(0.5f);  // 1 s
    envelope.sustain().setInputValue(0);
    testing::waitForRenderQueue();
    std::vector<float> outputs;
    for (int i = 0; i < 28; ++i) {
        RenderClock::setFixedTimeForTesting(20 + 0.01 * i);
        outputs.push_back(sequencer->evaluate(0.05f + 0.1f * static_cast<float>(i), static_cast<uint64_t>(i) + 1));
    }
    RenderClock::setFixedTimeForTesting(-1);
    // From the second frame on (the first only starts the clock) the level only falls, through
    // both tied steps.
    for (size_t i = 3; i < outputs.size(); ++i) EXPECT_LT(outputs[i], outputs[i - 1]) << i;
    EXPECT_EQ(sequencer->adsrStage(), Sequencer::ADSRStage::decay);
}

// Frame numbers start at 0, and stay 0 without a running compositor: frame 0 is a frame.
TEST(SequencerTest, TheEnvelopeMovesFromFrameZero) {
    auto sequencer = Sequencer::create();
    sequencer->stepValues()[0]->setValue(1);
    sequencer->envelope().setEnabled(true);
    sequencer->envelope().attack().setInputValue(0.125f);  // 250 ms
    sequencer->envelope().sustain().setInputValue(1);
    sequencer->setSoloStep(0);
    testing::waitForRenderQueue();
    RenderClock::setFixedTimeForTesting(100);
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.5f, 0), 0);  // starts the clock
    RenderClock::setFixedTimeForTesting(100.0625);
    EXPECT_NEAR(sequencer->evaluate(0.5f, 1), 0.25f, 1e-5);
    RenderClock::setFixedTimeForTesting(-1);
}

// The step count is bounded by the steps there are, and the stored steps by the cap, so one
// evaluation never walks more than a few hundred steps.
TEST(SequencerTest, StepCountsAreBoundedByTheStepsThereAre) {
    auto stored = [](int64_t activeSteps, size_t levels) {
        nlohmann::json document = {{"multiplier", 1},
                                   {"active_steps", activeSteps},
                                   {"step_values", std::vector<float>(levels, 1.0f)},
                                   {"is_paused", false}};
        return decodeFromJSON<std::shared_ptr<Sequencer>>(document);
    };
    struct Case {
        int64_t activeSteps;
        size_t levels;
        int expectedActive;
        size_t expectedSteps;
    };
    for (const Case& c : {Case{100'000'000, 16, 16, 16}, Case{-3, 16, 0, 16}, Case{12, 16, 12, 16},
                          Case{100'000, 100'000, static_cast<int>(limits::maximumSequencerSteps),
                               limits::maximumSequencerSteps}}) {
        auto sequencer = stored(c.activeSteps, c.levels);
        EXPECT_EQ(sequencer->activeSteps(), c.expectedActive) << c.activeSteps;
        EXPECT_EQ(sequencer->stepValues().size(), c.expectedSteps) << c.levels;
        EXPECT_EQ(encodeToJSON(*sequencer)["active_steps"], c.expectedActive);
    }

    auto sequencer = Sequencer::create();
    sequencer->setActiveSteps(1'000'000);
    EXPECT_EQ(sequencer->activeSteps(), Sequencer::defaultStepCount);
    // The played loop is the sixteen steps: clock value 17.5 is step 1.
    sequencer->stepValues()[1]->setValue(0.5f);
    sequencer->setMultiplier(TimeMultiplier::x1);
    testing::waitForRenderQueue();
    EXPECT_FLOAT_EQ(sequencer->evaluate(17.5f, 1), 0.5f);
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


// The probability draw of a step as the sequencer makes it, written out by hand.
float probabilityDraw(uint32_t seed, int64_t cycle, int step) {
    uint64_t key = (static_cast<uint64_t>(cycle) << 16) | static_cast<uint64_t>(step);
    uint64_t h = seed + 0x9E3779B97F4A7C15ull * (key + 1);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<float>(h >> 40) / 16777216.0f;
}

// A sequencer clocked one step per unit (x1) whose steps are the given levels and conditions.
std::shared_ptr<Sequencer> conditioned(std::vector<std::pair<float, std::optional<TrigCondition>>> steps,
                                       int activeSteps = 8) {
    auto sequencer = Sequencer::create();
    sequencer->setMultiplier(TimeMultiplier::x1);
    sequencer->setActiveSteps(activeSteps);
    for (size_t i = 0; i < steps.size(); ++i) {
        sequencer->stepValues()[i]->setValue(steps[i].first);
        sequencer->stepValues()[i]->setCondition(steps[i].second);
    }
    return sequencer;
}

// Plays whole loops that sample step 0 at the start of each, counting from the first loop.
std::vector<bool> firesOnStepZero(Sequencer& sequencer, int loops) {
    std::vector<bool> fired;
    uint64_t frame = 0;
    for (int loop = 0; loop < loops; ++loop) {
        fired.push_back(sequencer.evaluate(0.1f, ++frame) > 0);
        sequencer.evaluate(4.5f, ++frame);
    }
    return fired;
}

TEST(SequencerTest, ProbabilityDrawsOncePerStepAndLoop) {
    auto always = conditioned({{1, TrigCondition::probability(1)}});
    auto never = conditioned({{1, TrigCondition::probability(0)}});
    EXPECT_EQ(firesOnStepZero(*always, 4), std::vector<bool>(4, true));
    EXPECT_EQ(firesOnStepZero(*never, 4), std::vector<bool>(4, false));

    auto half = conditioned({{1, TrigCondition::probability(0.5f)}});
    std::vector<bool> expected;
    for (int64_t cycle = 0; cycle < 12; ++cycle) expected.push_back(0.5f > probabilityDraw(half->randomSeed(), cycle, 0));
    EXPECT_EQ(firesOnStepZero(*half, 12), expected);
    // The same step sampled again in the same loop keeps its decision.
    EXPECT_EQ(half->conditionPasses(0, TrigCondition::probability(0.5f)), expected[11]);
    // After a reset of the condition state the loops repeat their draws: the next return to
    // step 0 is loop 1 again.
    half->setActiveSteps(8);
    EXPECT_EQ(firesOnStepZero(*half, 11), std::vector<bool>(expected.begin() + 1, expected.end()));
}

TEST(SequencerTest, CycleFillPreFirstAndLastConditions) {
    auto cycle = conditioned({{1, TrigCondition::cycle(2, 4)}});
    std::vector<bool> fired = firesOnStepZero(*cycle, 10);
    for (int loop = 0; loop < 10; ++loop) EXPECT_EQ(fired[loop], loop % 4 == 1) << loop;
    EXPECT_EQ(firesOnStepZero(*conditioned({{1, TrigCondition::cycle(1, 0)}}), 3), std::vector<bool>(3, false));

    auto first = conditioned({{1, TrigCondition::first()}});
    EXPECT_EQ(firesOnStepZero(*first, 3), (std::vector<bool>{true, false, false}));
    auto last = conditioned({{1, TrigCondition::last()}});
    EXPECT_EQ(firesOnStepZero(*last, 3), (std::vector<bool>{false, true, true}));

    auto fill = conditioned({{1, TrigCondition::fill()}, {1, TrigCondition::notFill()}});
    EXPECT_FLOAT_EQ(fill->evaluate(0.5f, 1), 0);
    EXPECT_FLOAT_EQ(fill->evaluate(1.5f, 2), 1);

    // pre follows whether the step before fired above 0.
    auto afterSilence = conditioned({{0, std::nullopt}, {1, TrigCondition::pre()}});
    afterSilence->evaluate(0.5f, 1);
    EXPECT_FLOAT_EQ(afterSilence->evaluate(1.5f, 2), 0);
    auto afterHit = conditioned({{0.3f, std::nullopt}, {1, TrigCondition::pre()}, {1, TrigCondition::notPre()}});
    afterHit->evaluate(0.5f, 1);
    EXPECT_FLOAT_EQ(afterHit->evaluate(1.5f, 2), 1);
    EXPECT_FLOAT_EQ(afterHit->evaluate(2.5f, 3), 0);
}

TEST(SequencerTest, ConditionOutcomesAndThePlayheadReachTheInterface) {
    auto sequencer = conditioned({{1, TrigCondition::probability(0)}, {0.5f, std::nullopt}});
    sequencer->evaluate(0.5f, 1);
    sequencer->evaluate(1.5f, 2);
    MainQueue::drain();
    EXPECT_FALSE(sequencer->stepValues()[0]->conditionLastFired());
    EXPECT_TRUE(sequencer->stepValues()[1]->conditionLastFired());
    EXPECT_EQ(sequencer->playhead().currentStep.get(), 1);
    EXPECT_EQ(sequencer->safeCurrentStep(), 1);
}

TEST(SequencerTest, SoloPauseAndMissingSteps) {
    auto sequencer = sequencerWithLevels({0.1f, 0.2f, 0.3f, 0.4f}, TimeMultiplier::x1);
    sequencer->setSoloStep(3);
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.5f, 1), 0.4f);
    EXPECT_FLOAT_EQ(sequencer->evaluate(1.5f, 2), 0.4f);
    sequencer->setSoloStep(std::nullopt);
    EXPECT_FLOAT_EQ(sequencer->evaluate(1.5f, 3), 0.2f);
    sequencer->setSoloStep(4);  // beyond the step values: level 0, nothing posted
    MainQueue::drain();
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.5f, 4), 0);
    EXPECT_EQ(MainQueue::drain(), 0);
    sequencer->setActiveSteps(0);
    sequencer->setSoloStep(std::nullopt);
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.5f, 5), 0);
}

TEST(SequencerTest, RestartMakesThePositionZeroAtThatMoment) {
    testing::LogCapture capture;
    auto sequencer = sequencerWithLevels({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}, TimeMultiplier::x1);
    sequencer->evaluate(2.5f, 1);
    testing::runFrame([&] {
        sequencer->restart()->setIsOn(true);
    });
    testing::waitForRenderWrites();
    testing::runFrame([&] { sequencer->updateInputs(nullptr); });
    EXPECT_FLOAT_EQ(sequencer->evaluate(5.25f, 2), 0.1f);  // offset 5.25: position 0
    EXPECT_NEAR(sequencer->displayPosition(), 0, 1e-6);
    EXPECT_EQ(capture.linesStartingWith("[SEQLIVE-DEBUG-RESTART] offset=5.25").size(), 1u);
    EXPECT_FLOAT_EQ(sequencer->evaluate(6.5f, 3), 0.2f);
}

TEST(SequencerTest, TransportRestartSkipsThePositionOfItsFrame) {
    testing::LogCapture capture;
    auto sequencer = sequencerWithLevels({0, 0, 0, 0, 0, 0, 0, 0}, TimeMultiplier::x1);
    sequencer->evaluate(7.9f, 1);
    incrementTransportRestartStamp();
    sequencer->evaluate(7.95f, 2);
    sequencer->evaluate(0.1f, 3);  // no previous position: no loop
    EXPECT_EQ(sequencer->cycleCount(), 0);
    EXPECT_EQ(capture.linesStartingWith("[Sequencer] transport restart detected").size(), 1u);
    EXPECT_EQ(capture.linesStartingWith("[Sequencer] skipping position update on restart frame 2").size(), 1u);
}

TEST(SequencerTest, GateAndEnvelopeShapeTheLevel) {
    auto sequencer = Sequencer::create();
    sequencer->setActiveSteps(1);
    sequencer->stepValues()[0]->setValue(0.6f);
    testing::waitForRenderQueue();
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.1f, 1), 0.6f);  // envelope off: the level passes
    EXPECT_FLOAT_EQ(sequencer->evaluate(0.9f, 2), 0.6f);

    auto shaped = Sequencer::create();
    shaped->stepValues()[0]->setValue(0.6f);
    shaped->envelope().setEnabled(true);
    shaped->envelope().attack().setInputValue(0.125f);  // 250 ms
    shaped->envelope().decay().setInputValue(0);
    shaped->envelope().sustain().setInputValue(1);
    shaped->setSoloStep(0);
    testing::waitForRenderQueue();
    const float expected[] = {0, 0.15f, 0.3f, 0.45f, 0.6f, 0.6f};
    uint64_t frame = 10;
    for (int i = 0; i < 6; ++i) {
        RenderClock::setFixedTimeForTesting(100 + 0.0625 * i);
        EXPECT_NEAR(shaped->evaluate(0.5f, ++frame), expected[i], 1e-5) << i;
        if (i == 3) {
            EXPECT_EQ(shaped->adsrStage(), Sequencer::ADSRStage::attack);
        }
    }
    EXPECT_EQ(shaped->adsrStage(), Sequencer::ADSRStage::sustain);
    // A second evaluation in the same frame does not move the envelope again.
    RenderClock::setFixedTimeForTesting(101);
    EXPECT_FLOAT_EQ(shaped->evaluate(0.5f, frame), 0.6f);
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(SequencerTest, EnvelopeStagesByHand) {
    auto sequencer = Sequencer::create();
    ADSREnvelope& envelope = sequencer->envelope();
    envelope.setEnabled(true);
    envelope.attack().setInputValue(0.125f);   // 250 ms
    envelope.decay().setInputValue(0.05f);     // 100 ms
    envelope.sustain().setInputValue(0.5f);
    envelope.release().setInputValue(0.1f / 3);  // 100 ms
    testing::waitForRenderQueue();
    uint64_t frame = 0;
    double now = 50;
    auto advance = [&](bool gate, bool trigger, double dt) { return sequencer->advanceEnvelope(gate, trigger, now += dt, ++frame); };
    EXPECT_FLOAT_EQ(advance(true, true, 0), 0);  // the first advance only starts the clock
    EXPECT_NEAR(advance(true, true, 0.0625), 0.25f, 1e-5);
    EXPECT_NEAR(advance(true, false, 0.0625), 0.5f, 1e-5);
    EXPECT_NEAR(advance(true, false, 2.0), 0.9f, 1e-5);  // a long gap counts as 0.1 s
    EXPECT_NEAR(advance(true, false, 0.1), 1.0f, 1e-5);
    EXPECT_EQ(sequencer->adsrStage(), Sequencer::ADSRStage::decay);
    EXPECT_NEAR(advance(true, false, 0.05), 0.75f, 1e-5);
    EXPECT_NEAR(advance(true, false, 0.05), 0.5f, 1e-5);
    EXPECT_EQ(sequencer->adsrStage(), Sequencer::ADSRStage::sustain);
    EXPECT_NEAR(advance(false, false, 0.05), 0.25f, 1e-5);  // release: dt/R of the level each frame
    EXPECT_EQ(sequencer->adsrStage(), Sequencer::ADSRStage::release);
    EXPECT_NEAR(advance(false, false, 0.05), 0.125f, 1e-5);
    EXPECT_NEAR(advance(true, false, 0.05), 0.325f, 1e-5);  // the gate reopens: attack from here
}

TEST(SequencerTest, ShortGatesCloseTheEnvelope) {
    auto sequencer = Sequencer::create();
    sequencer->setMultiplier(TimeMultiplier::x1);
    sequencer->setActiveSteps(2);
    sequencer->stepValues()[0]->setValue(0.8f);
    sequencer->envelope().setEnabled(true);
    sequencer->envelope().release().setInputValue(0);
    sequencer->envelope().attack().setInputValue(0);
    sequencer->envelope().decay().setInputValue(0);
    sequencer->envelope().sustain().setInputValue(1);
    sequencer->gateLength().setInputValue(0.25f);
    testing::waitForRenderQueue();
    RenderClock::setFixedTimeForTesting(10);
    sequencer->evaluate(0.0f, 1);
    RenderClock::setFixedTimeForTesting(10.02);
    EXPECT_NEAR(sequencer->evaluate(0.1f, 2), 0.8f, 1e-6);  // gate open
    RenderClock::setFixedTimeForTesting(10.04);
    EXPECT_NEAR(sequencer->evaluate(0.3f, 3), 0, 1e-6);  // fraction 0.3 is past the gate
    sequencer->gateLength().setInputValue(0.01f);         // counts as 0.02
    testing::waitForRenderQueue();
    RenderClock::setFixedTimeForTesting(10.06);
    EXPECT_NEAR(sequencer->evaluate(0.015f, 4), 0.8f, 1e-6);
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(SequencerTest, DecodesOlderLevelsAndAppliesItsDefaults) {
    auto sequencer = decodeFromBytes<std::shared_ptr<Sequencer>>(
        R"({"multiplier": 1024, "active_steps": 8, "step_values": [0, 1, 0.5], "is_paused": false})");
    ASSERT_EQ(sequencer->stepValues().size(), 3u);
    EXPECT_FLOAT_EQ(sequencer->stepValues()[1]->value(), 1);
    EXPECT_TRUE(sequencer->stepValues()[2]->isActive());
    EXPECT_EQ(sequencer->timeSource(), TimeSource::time);
    EXPECT_EQ(sequencer->timeWrapper(), (TimeWrapper{TimeSource::time, TimeMultiplier::x1024}));
    EXPECT_FALSE(sequencer->envelope().enabled());
    EXPECT_FLOAT_EQ(sequencer->envelope().sustain().inputValue(), 0);
    EXPECT_TRUE(sequencer->quantizeChanges());
    EXPECT_EQ(sequencer->fill()->parameterName, "Fill");
}

TEST(SequencerTest, DecodingToleratesSomeKeysAndFailsOnOthers) {
    const char* base = R"({"multiplier": 1, "active_steps": 4, "is_paused": false, "step_values": )";
    auto withSteps = [&](const std::string& steps, const std::string& extra = "") {
        return decodeFromBytes<std::shared_ptr<Sequencer>>(std::string(base) + steps + extra + "}");
    };
    auto gate = withSteps("[1]", R"(, "gate_length": "long", "amount": 3, "quantize_changes": "no")");
    EXPECT_FLOAT_EQ(gate->gateLength().inputValue(), 1);
    EXPECT_TRUE(gate->quantizeChanges());
    auto steps = withSteps(R"([{"value": 0.5}, {"value": 0.25, "is_active": false, "condition": {"type": "pre"}}])");
    EXPECT_TRUE(steps->stepValues()[0]->isActive());
    EXPECT_EQ(steps->stepValues()[1]->condition(), TrigCondition::pre());
    EXPECT_EQ(steps->stepValues()[1]->renderCondition(), TrigCondition::pre());
    for (std::string bad : {std::string(R"([{"is_active": true}])"), std::string(R"([1], "fill": "on")"),
                            std::string(R"([1], "envelope": 4)")}) {
        try {
            withSteps(bad);
            FAIL() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Wrong type for Sequencer") << bad;
        }
    }
}

TEST(SequencerTest, StoredFormKeepsSettingsButNotRunningState) {
    auto sequencer = Sequencer::create();
    sequencer->setActiveSteps(5);
    sequencer->setMultiplier(TimeMultiplier::x256);
    sequencer->setTimeSource(TimeSource::audioHigh);
    sequencer->setIsPaused(true);
    sequencer->setSoloStep(2);
    sequencer->setQuantizeChanges(false);
    sequencer->envelope().setEnabled(true);
    sequencer->stepValues()[3]->setCondition(TrigCondition::cycle(1, 3));
    sequencer->swing().setInputValue(0.3f);
    testing::waitForRenderQueue();
    auto decoded = decodeFromJSON<std::shared_ptr<Sequencer>>(encodeToJSON(sequencer));
    EXPECT_EQ(decoded->randomSeed(), sequencer->randomSeed());
    EXPECT_EQ(decoded->activeSteps(), 5);
    EXPECT_EQ(decoded->timeWrapper(), (TimeWrapper{TimeSource::audioHigh, TimeMultiplier::x256}));
    EXPECT_TRUE(decoded->isPaused());
    EXPECT_FALSE(decoded->quantizeChanges());
    EXPECT_TRUE(decoded->envelope().enabled());
    EXPECT_EQ(decoded->stepValues()[3]->condition(), TrigCondition::cycle(1, 3));
    EXPECT_FLOAT_EQ(decoded->swing().inputValue(), 0.3f);
    EXPECT_EQ(decoded->soloStep(), std::nullopt);
    EXPECT_NE(decoded->id, sequencer->id);
}

TEST(SequencerTest, EuclideanPatterns) {
    EXPECT_EQ(Sequencer::euclideanPattern(3, 8, 0), (std::vector<bool>{1, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Sequencer::euclideanPattern(3, 8, 1), (std::vector<bool>{0, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(Sequencer::euclideanPattern(3, 0, 0).empty());

    struct Case {
        int pulses, steps;
        int expectedSteps;
        std::vector<int> hits;
    };
    const Case cases[] = {{3, 8, 8, {0, 3, 6}}, {20, 8, 8, {0, 1, 2, 3, 4, 5, 6, 7}}, {3, 40, 16, {0, 6, 11}}, {3, 0, 1, {0}}};
    for (const Case& c : cases) {
        auto sequencer = Sequencer::create();
        sequencer->stepValues()[12]->setCondition(TrigCondition::fill());
        sequencer->stepValues()[13]->setIsActive(false);
        sequencer->applyEuclid(c.pulses, c.steps, 0);
        EXPECT_EQ(sequencer->activeSteps(), c.expectedSteps);
        for (int i = 0; i < 16; ++i) {
            bool hit = std::find(c.hits.begin(), c.hits.end(), i) != c.hits.end();
            EXPECT_FLOAT_EQ(sequencer->stepValues()[i]->value(), hit ? 1.0f : 0.0f) << c.steps << " step " << i;
            EXPECT_TRUE(sequencer->stepValues()[i]->isActive());
            EXPECT_FALSE(sequencer->stepValues()[i]->condition());
        }
    }
}

TEST(SequencerTest, RotationMovesThePlayedSteps) {
    auto levels = [](const Sequencer& sequencer) {
        std::vector<float> result;
        for (int i = 0; i < 5; ++i) result.push_back(sequencer.stepValues()[i]->value());
        return result;
    };
    auto make = [] {
        auto sequencer = Sequencer::create();
        sequencer->setActiveSteps(4);
        const float initial[] = {1, 0, 0, 0.5f, 0.9f};
        for (int i = 0; i < 5; ++i) sequencer->stepValues()[i]->setValue(initial[i]);
        return sequencer;
    };
    auto later = make();
    later->rotateSteps(1);
    EXPECT_EQ(levels(*later), (std::vector<float>{0.5f, 1, 0, 0, 0.9f}));
    auto earlier = make();
    earlier->rotateSteps(-1);
    EXPECT_EQ(levels(*earlier), (std::vector<float>{0, 0, 0.5f, 1, 0.9f}));
    auto single = make();
    single->setActiveSteps(1);
    single->rotateSteps(1);
    EXPECT_EQ(levels(*single), (std::vector<float>{1, 0, 0, 0.5f, 0.9f}));
}

TEST(SequencerTest, QueuedEditsWaitForTheLoopBoundary) {
    testing::LogCapture capture;
    auto sequencer = sequencerWithLevels({0, 0, 0, 0, 0, 0, 0, 0}, TimeMultiplier::x1);
    sequencer->evaluate(6.5f, 1);  // playing
    std::vector<int> applied;
    sequencer->applyOrQueue([&] { applied.push_back(1); });
    sequencer->applyOrQueue([&] { applied.push_back(2); });
    EXPECT_TRUE(sequencer->hasPendingChange());
    EXPECT_EQ(capture.linesStartingWith("[SEQLIVE-DEBUG-QUEUE] change queued for next loop boundary").size(), 2u);
    sequencer->evaluate(7.5f, 2);
    MainQueue::drain();
    EXPECT_TRUE(applied.empty());
    sequencer->evaluate(0.5f, 3);  // loop boundary
    EXPECT_TRUE(applied.empty());  // it runs on the main queue
    MainQueue::drain();
    EXPECT_EQ(applied, std::vector<int>{2});
    EXPECT_FALSE(sequencer->hasPendingChange());
    EXPECT_EQ(capture.linesStartingWith("[SEQLIVE-DEBUG-COMMIT] applying queued change (hasChange=true)").size(), 1u);

    // Pausing does not run the waiting edit; a sequencer not rendered for 0.25 s edits at once.
    sequencer->applyOrQueue([&] { applied.push_back(3); });
    sequencer->setIsPaused(true);
    MainQueue::drain();
    EXPECT_EQ(applied, std::vector<int>{2});
    sequencer->cancelPendingChange();
    sequencer->setIsPaused(false);
    sequencer->setLastRenderTimeForTesting(HostClock::mediaTime() - 0.3);
    sequencer->applyOrQueue([&] { applied.push_back(4); });
    EXPECT_EQ(applied, (std::vector<int>{2, 4}));

    sequencer->commitPendingChange();
    EXPECT_EQ(capture.linesStartingWith("[SEQLIVE-DEBUG-COMMIT] applying queued change (hasChange=false)").size(), 1u);
}

TEST(SequencerTest, OneClickPatterns) {
    auto sequencer = Sequencer::create();
    auto scale = MinMaxValue::create();
    scale->setSmoothingActive(true);
    sequencer->applyKickPattern(scale.get());
    testing::settle();
    EXPECT_EQ(sequencer->activeSteps(), 4);
    EXPECT_EQ(sequencer->multiplier(), TimeMultiplier::x512);
    const float kick[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sequencer->stepValues()[i]->value(), kick[i]);
    ADSREnvelope& envelope = sequencer->envelope();
    EXPECT_TRUE(envelope.enabled());
    EXPECT_NEAR(envelope.attack().threadRangedInput(), 2, 1e-4);
    EXPECT_NEAR(envelope.decay().threadRangedInput(), 50, 1e-4);
    EXPECT_NEAR(envelope.release().threadRangedInput(), 50, 1e-3);
    EXPECT_FLOAT_EQ(envelope.sustain().inputValue(), 0);
    EXPECT_NEAR(envelope.attack().inputValue(), 2.0f / 2000, 1e-7);
    EXPECT_FALSE(scale->smoothingActive());

    sequencer->applySparsePattern();
    testing::settle();
    EXPECT_EQ(sequencer->activeSteps(), 11);
    EXPECT_EQ(sequencer->multiplier(), TimeMultiplier::x512);  // unchanged
    for (int i = 0; i < 11; ++i) {
        float level = sequencer->stepValues()[i]->value();
        EXPECT_TRUE(level == 0 || (level >= 0.5f && level <= 1)) << level;
    }
    EXPECT_NEAR(envelope.release().threadRangedInput(), 120, 1e-3);
}

TEST(SequencerTest, CopiesKeepThePatternOnly) {
    auto sequencer = Sequencer::create();
    sequencer->setActiveSteps(3);
    sequencer->setMultiplier(TimeMultiplier::x64);
    sequencer->stepValues()[1]->setValue(0.5f);
    sequencer->stepValues()[1]->setCondition(TrigCondition::last());
    sequencer->envelope().setEnabled(true);
    auto copy = sequencer->makeCopy();
    EXPECT_EQ(copy->activeSteps(), 3);
    EXPECT_EQ(copy->timeWrapper().multiplier, TimeMultiplier::x64);
    EXPECT_FLOAT_EQ(copy->stepValues()[1]->renderValue(), 0.5f);
    EXPECT_EQ(copy->stepValues()[1]->renderCondition(), TrigCondition::last());
    EXPECT_FALSE(copy->envelope().enabled());
    EXPECT_NE(copy->id, sequencer->id);
}

}  // namespace
}  // namespace quillora
