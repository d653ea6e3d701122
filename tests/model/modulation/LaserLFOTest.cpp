#include "model/modulation/LaserLFO.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(LaserLFOTest, SamplesAlongTheFrameAndOverTime) {
    LaserLFO lfo(LFOType::ramp, 1);
    EXPECT_FLOAT_EQ(lfo.sample(0.25f, 0), 0.25f);
    lfo.setCycles(2);
    lfo.setSpeed(0.5f);
    lfo.refreshRenderedCopies();
    EXPECT_NEAR(lfo.sample(0.25f, 0), 0.5f, 1e-6);
    EXPECT_NEAR(lfo.sample(0.25f, 1), 0.0f, 1e-6);
    EXPECT_NEAR(lfo.wave(-0.25f), 0.75f, 1e-6);
}

TEST(LaserLFOTest, OffsetWraps) {
    LaserLFO lfo(LFOType::ramp, 1);
    lfo.setOffset(0.3f);
    lfo.refreshRenderedCopies();
    EXPECT_NEAR(lfo.sample(0.8f, 0), 0.1f, 1e-5);
    lfo.setOffset(-0.5f);
    lfo.refreshRenderedCopies();
    EXPECT_NEAR(lfo.sample(0.2f, 0), 0.7f, 1e-5);
}

TEST(LaserLFOTest, StoredFormDefaultsAndRenderedCopies) {
    auto lfo = decodeFromBytes<std::shared_ptr<LaserLFO>>(R"({"waveform":3,"speed":2})");
    EXPECT_EQ(lfo->waveform(), LFOType::square);
    EXPECT_FLOAT_EQ(lfo->cycles(), 1);
    EXPECT_EQ(lfo->renderedWaveform, LFOType::ramp);  // until the owner refreshes
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<LaserLFO>>(R"({"waveform":9})"), DecodingError);
}

}  // namespace
}  // namespace quillora
