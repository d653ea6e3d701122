#include "model/modulation/GlobalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coding/JSONCoding.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

TEST(GlobalTimeTest, BeatDrivesTheWrappedAndContinuousClocks) {
    GlobalTime time;
    for (int beat = 0; beat <= 256; ++beat) time.update(static_cast<float>(beat), 120, 0, 0);
    EXPECT_FLOAT_EQ(time.time, 0);
    EXPECT_FLOAT_EQ(time.continousTime, 8);
    time.update(64, 120, 0, 0);
    EXPECT_FLOAT_EQ(time.time, 0.25f);
}

TEST(GlobalTimeTest, AudioPhasesMoveWithTheBeatAndTheLevel) {
    GlobalTime time;
    for (int beat = 1; beat <= 10; ++beat) time.update(static_cast<float>(beat), 120, 1, 0);
    EXPECT_NEAR(time.audioLowTimeStatic, 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(time.audioHighTimeStatic, 0);
    EXPECT_NEAR(time.value(TimeSource::audioLow), GlobalTime::wrap(time.time + time.audioLowTimeStatic), 1e-6);
    EXPECT_NEAR(time.constantTime, 0, 1e-5);  // ten advances of 0.1 wrap back to 0
}

TEST(GlobalTimeTest, NonFiniteAudioLevelsCountAsSilence) {
    GlobalTime time;
    time.update(1, 120, 1, 1);
    time.update(2, 120, std::nanf(""), std::numeric_limits<float>::infinity());
    EXPECT_NEAR(time.audioLowTimeStatic, 0.01f, 1e-6);
    EXPECT_NEAR(time.audioHighTimeStatic, 0.01f, 1e-6);
    time.update(3, 120, 1, 0);
    EXPECT_NEAR(time.audioLowTimeStatic, 0.02f, 1e-6);
}

TEST(GlobalTimeTest, BackwardJumpsAreLoggedAndAbsorbed) {
    testing::LogCapture capture;
    GlobalTime time;
    time.update(100, 120, 1, 1);
    float low = time.audioLowTimeStatic;
    time.update(98.5f, 120, 1, 1);
    EXPECT_EQ(capture.linesStartingWith("[GlobalTime] backward beat jump detected").size(), 1u);
    EXPECT_FLOAT_EQ(time.audioLowTimeStatic, low);
    EXPECT_FLOAT_EQ(time.lastTime, 98.5f);
    time.update(98.0f, 120, 1, 1);  // half a beat back: no jump, the phase moves back
    EXPECT_EQ(capture.linesStartingWith("[GlobalTime]").size(), 1u);
    EXPECT_NEAR(time.audioLowTimeStatic, GlobalTime::wrap(low - 0.005f), 1e-6);
}

TEST(GlobalTimeTest, StoredFormKeepsOnlyTheSpeed) {
    auto time = decodeFromBytes<std::shared_ptr<GlobalTime>>(R"({"speed":0.5,"time":3})");
    EXPECT_FLOAT_EQ(time->speed.get(), 0.5f);
    EXPECT_FLOAT_EQ(time->time, 0);
    try {
        decodeFromBytes<std::shared_ptr<GlobalTime>>(R"({"speed":"fast"})");
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "Wrong type for GLOBALTIME");
    }
}

}  // namespace
}  // namespace quillora
