#include "model/modulation/LoopRecorder.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// Time at which the x64 loop (one cycle per 1/64 of a clock unit) is at the given phase.
float timeAtPhase(double phase) { return static_cast<float>(phase / 64.0); }

void setRecording(LoopRecorder& recorder, bool on) {
    recorder.recButton()->setIsOn(on);
    testing::waitForRenderWrites();
}

TEST(LoopRecorderTest, ANewRecorderPlaysBackTheMiddle) {
    auto recorder = LoopRecorder::create();
    EXPECT_EQ(recorder->buffer().size(), 256u);
    for (double phase : {0.0, 0.3, 0.99}) EXPECT_FLOAT_EQ(recorder->process(timeAtPhase(phase), 0.9f), 0.5f);
}

TEST(LoopRecorderTest, NegativeTimesStillGiveAPhaseInTheCycle) {
    auto recorder = LoopRecorder::create();
    recorder->process(timeAtPhase(-0.25), 0);
    EXPECT_NEAR(recorder->currentPhase(), 0.75f, 1e-5);
}

TEST(LoopRecorderTest, NonFiniteOrRoundedUpTimesStartTheLoopOver) {
    auto recorder = LoopRecorder::create();
    setRecording(*recorder, true);
    for (float t : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e-12f}) {
        recorder->process(t, 0.25f);
        EXPECT_FLOAT_EQ(recorder->currentPhase(), 0) << t;
    }
    EXPECT_FLOAT_EQ(recorder->buffer()[0], 0.25f);
}

TEST(LoopRecorderTest, ATakeFillsEverySampleItPassed) {
    auto recorder = LoopRecorder::create();
    setRecording(*recorder, true);
    EXPECT_FLOAT_EQ(recorder->process(timeAtPhase(10.0 / 256), 1), 1);  // the first frame writes one sample
    EXPECT_FLOAT_EQ(recorder->buffer()[10], 1);
    EXPECT_FLOAT_EQ(recorder->buffer()[11], 0.5f);
    recorder->process(timeAtPhase(14.0 / 256), 0.2f);
    for (int i = 11; i <= 14; ++i) EXPECT_FLOAT_EQ(recorder->buffer()[i], 0.2f) << i;
    setRecording(*recorder, false);
    EXPECT_NEAR(recorder->process(timeAtPhase(12.5 / 256), 0), 0.2f, 1e-6);
    EXPECT_NEAR(recorder->process(timeAtPhase(9.5 / 256), 0), 0.75f, 1e-6);  // between 0.5 and 1
}

TEST(LoopRecorderTest, FadedTakesBlendInAndRampOut) {
    auto recorder = LoopRecorder::create();
    recorder->setFadeEnds(true);
    setRecording(*recorder, true);
    recorder->process(timeAtPhase(0), 1);
    EXPECT_FLOAT_EQ(recorder->buffer()[0], 0.03125f + 0.96875f * 0.5f);
    recorder->process(timeAtPhase(40.0 / 256), 1);
    EXPECT_FLOAT_EQ(recorder->buffer()[1], 2.0f / 32 + (1 - 2.0f / 32) * 0.5f);
    EXPECT_FLOAT_EQ(recorder->buffer()[33], 1);
    setRecording(*recorder, false);
    recorder->process(timeAtPhase(100.0 / 256), 0);
    EXPECT_FLOAT_EQ(recorder->buffer()[41], (1.0f / 32) * 0.5f + (31.0f / 32) * 1);
}

TEST(LoopRecorderTest, MultiplierChangesResampleTheBuffer) {
    auto recorder = LoopRecorder::create();
    recorder->setMultiplier(TimeMultiplier::x32);
    testing::waitForRenderWrites();
    EXPECT_EQ(recorder->buffer().size(), 512u);
    recorder->setMultiplier(TimeMultiplier::x128);
    testing::waitForRenderWrites();
    EXPECT_EQ(recorder->buffer().size(), 256u);
    EXPECT_EQ(LoopRecorder::bufferLength(TimeMultiplier::skip1), 5461u);
    EXPECT_EQ(LoopRecorder::bufferLength(TimeMultiplier::x1), 16384u);
}

TEST(LoopRecorderTest, StoredBufferIsResampledToTheMultiplier) {
    nlohmann::json stored = {{"buffer", std::vector<float>(300, 0.25f)}, {"fade_ends", true}};
    auto recorder = decodeFromJSON<std::shared_ptr<LoopRecorder>>(stored);
    EXPECT_EQ(recorder->buffer().size(), 256u);
    EXPECT_FLOAT_EQ(recorder->buffer()[100], 0.25f);
    EXPECT_TRUE(recorder->fadeEnds());
    EXPECT_EQ(recorder->inputValue()->parameterName, std::optional<std::string>("LoopInput"));
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<LoopRecorder>>(R"({"multiplier":6})"), DecodingError);
}

// The main thread reads a copy of its own: the render side writes the buffer every frame and
// replaces it when the multiplier changes.
TEST(LoopRecorderTest, TheBufferIsReadAsACopy) {
    auto recorder = LoopRecorder::create();
    auto&& held = recorder->buffer();
    ASSERT_EQ(held.size(), 256u);
    recorder->setMultiplier(TimeMultiplier::x1);
    testing::waitForRenderWrites();
    EXPECT_EQ(held.size(), 256u);
    EXPECT_EQ(recorder->buffer().size(), 16384u);
}

TEST(LoopRecorderTest, AStoredBufferBeyondTheCapIsNotRead) {
    nlohmann::json stored = {{"buffer", std::vector<float>(limits::maximumLoopRecorderFrames + 1, 0.25f)}};
    auto recorder = decodeFromJSON<std::shared_ptr<LoopRecorder>>(stored);
    std::vector<float> buffer = recorder->buffer();
    EXPECT_EQ(buffer, std::vector<float>(256, 0.5f));
}

}  // namespace
}  // namespace quillora
