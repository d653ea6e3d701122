#include "model/modulation/LFOSlave.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/modulation/SplitMix64.h"
#include "model/sources/TransportStamp.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// Drives the trigger source by hand, as a frame would see it.
void feedTrigger(LFOSlave& lfo, float level) {
    testing::runFrame([&] {
        lfo.triggerSource()->applyValue(level);
        lfo.updateTrigger(nullptr, nullptr, nullptr);
    });
}

TEST(LFOSlaveTest, SyncedPhaseIsTheClockTimesTheMultiplier) {
    auto lfo = LFOSlave::create(LFOType::ramp);
    lfo->setMultiplier(TimeMultiplier::x64);
    EXPECT_FLOAT_EQ(lfo->evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(lfo->evaluate(0.5f + 1.0f / 256), 0.25f);
    lfo->setMultiplier(TimeMultiplier::x3);
    EXPECT_FLOAT_EQ(lfo->evaluate(0.25f), 0);
    lfo->setMultiplier(TimeMultiplier::x1);
    EXPECT_FLOAT_EQ(lfo->evaluate(-0.25f), -0.25f);  // a negative phase reaches the waveform as is
}

TEST(LFOSlaveTest, WaveformsAtKnownPhases) {
    struct Case {
        LFOType type;
        float phase;
        float expected;
    };
    const Case cases[] = {
        {LFOType::sine, 0.25f, 1},      {LFOType::triangle, 0.25f, 0.5f}, {LFOType::triangle, 0.75f, 0.5f},
        {LFOType::square, 0.49f, 0},    {LFOType::square, 0.5f, 1},       {LFOType::staircase, 0.99f, 1},
        {LFOType::pulse, 0.6f, 0},      {LFOType::pulse, 0, 1},           {LFOType::smoothsquare, 0.25f, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(lfoWaveform(c.type, c.phase), c.expected, 1e-3) << static_cast<int>(c.type);
}

TEST(LFOSlaveTest, FreeModeAdvancesByClampedWallClockTime) {
    auto lfo = LFOSlave::create(LFOType::ramp);
    lfo->setClockMode(LFOClockMode::free);
    RenderClock::setFixedTimeForTesting(10);
    EXPECT_FLOAT_EQ(lfo->evaluate(0), 0);  // the first free frame only records the time
    RenderClock::setFixedTimeForTesting(10 + 1.0 / 60);
    EXPECT_NEAR(lfo->evaluate(0), 1.0f / 60, 1e-5);
    RenderClock::setFixedTimeForTesting(12 + 1.0 / 60);  // a two-second stall counts as 0.1 s
    EXPECT_NEAR(lfo->evaluate(0), 1.0f / 60 + 0.1f, 1e-5);
    RenderClock::setFixedTimeForTesting(-1);
}

TEST(LFOSlaveTest, TriggeredModeStepsOnRisingEdges) {
    auto lfo = LFOSlave::create(LFOType::ramp);
    lfo->setClockMode(LFOClockMode::triggered);
    std::vector<float> phases;
    for (float level : {0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f}) {
        feedTrigger(*lfo, level);
        phases.push_back(lfo->evaluate(0));
    }
    // 0.5 is at the threshold, not above it.
    EXPECT_EQ(phases, (std::vector<float>{0, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(lfo->triggerStepCount(), 2);

    lfo->setTriggerStepSize(TriggerStepSize::golden);
    auto golden = LFOSlave::create(LFOType::ramp);
    golden->setClockMode(LFOClockMode::triggered);
    golden->setTriggerStepSize(TriggerStepSize::golden);
    std::vector<float> goldenPhases;
    for (int edge = 0; edge < 3; ++edge) {
        feedTrigger(*golden, 0);
        feedTrigger(*golden, 1);
        goldenPhases.push_back(golden->evaluate(0));
    }
    EXPECT_NEAR(goldenPhases[0], 0.618034f, 1e-5);
    EXPECT_NEAR(goldenPhases[1], 0.236068f, 1e-5);
    EXPECT_NEAR(goldenPhases[2], 0.854102f, 1e-5);
}

TEST(LFOSlaveTest, TriggerSmoothingTakesTheShortWayRound) {
    auto lfo = LFOSlave::create(LFOType::ramp);
    lfo->setClockMode(LFOClockMode::triggered);
    lfo->setTriggerStepSize(TriggerStepSize::half);
    feedTrigger(*lfo, 1);  // target 0.5, current 0.5
    lfo->evaluate(0);
    lfo->setTriggerSmoothing(0.5f);
    feedTrigger(*lfo, 0);
    feedTrigger(*lfo, 1);  // target 0, current 0.5: d = -0.5 stays, the phase moves down
    float k = 0.5f * 0.98f;
    EXPECT_NEAR(lfo->evaluate(0), 0.5f - 0.5f * k, 1e-5);
}

TEST(LFOSlaveTest, SampleAndHoldRepeatsAfterTransportRestarts) {
    auto lfo = LFOSlave::create(LFOType::sampleHold);
    auto cycle = [&] {
        std::vector<float> held;
        for (int step = 0; step < 16; ++step) held.push_back(lfo->evaluate(static_cast<float>(step) / 16 / 16));
        return held;
    };
    incrementTransportRestartStamp();
    std::vector<float> first = cycle();
    incrementTransportRestartStamp();
    std::vector<float> second = cycle();
    EXPECT_EQ(first, second);
    // Four draws per cycle, at phases 0.125, 0.375, 0.625 and 0.875.
    EXPECT_EQ(first[2], SplitMix64::unitFloat(lfo->randomSeed(), 2));
    EXPECT_EQ(first[14], SplitMix64::unitFloat(lfo->randomSeed(), 5));
}

TEST(LFOSlaveTest, StoredFormReadsLegacySyncAndClampsTheOffset) {
    auto free = decodeFromBytes<std::shared_ptr<LFOSlave>>(R"({"type":1,"multiplier":16,"isSynced":false})");
    EXPECT_EQ(free->clockMode(), LFOClockMode::free);
    EXPECT_EQ(free->renderClockMode(), LFOClockMode::free);
    auto synced = decodeFromBytes<std::shared_ptr<LFOSlave>>(R"({"type":1,"multiplier":16})");
    EXPECT_EQ(synced->clockMode(), LFOClockMode::synced);
    auto high = decodeFromBytes<std::shared_ptr<LFOSlave>>(R"({"type":0,"multiplier":16,"phase_offset":3})");
    EXPECT_FLOAT_EQ(high->phaseOffset().threadRangedInput(), 1);
    auto low = decodeFromBytes<std::shared_ptr<LFOSlave>>(R"({"type":0,"multiplier":16,"phase_offset":-5})");
    EXPECT_FLOAT_EQ(low->phaseOffset().threadRangedInput(), -1);

    auto original = LFOSlave::create(LFOType::bounce);
    original->setMultiplier(TimeMultiplier::x256);
    original->setTimeSource(TimeSource::audioHigh);
    original->setClockMode(LFOClockMode::triggered);
    original->setTriggerStepSize(TriggerStepSize::seventh);
    auto copy = decodeFromJSON<std::shared_ptr<LFOSlave>>(encodeToJSON(original));
    EXPECT_EQ(encodeToJSON(copy), encodeToJSON(original));
    EXPECT_EQ(copy->timeWrapper(), (TimeWrapper{TimeSource::audioHigh, TimeMultiplier::x256}));

    for (const char* bad : {R"({"multiplier":16})", R"({"type":9,"multiplier":16})", R"({"type":1,"multiplier":6})"}) {
        try {
            decodeFromBytes<std::shared_ptr<LFOSlave>>(bad);
            ADD_FAILURE() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Wrong type for LLFO") << bad;
        }
    }
}

}  // namespace
}  // namespace quillora
