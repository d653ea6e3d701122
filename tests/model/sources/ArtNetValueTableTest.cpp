#include "model/sources/ArtNetValueTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

double fakeNow = 0;
double fakeClock() { return fakeNow; }

class ArtNetValueTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.removeAllForTesting();
        table.setClockForTesting(&fakeClock);
        fakeNow = 10;
    }
    void TearDown() override {
        table.removeAllForTesting();
        table.setClockForTesting(nullptr);
    }
    ArtNetValueTable& table = ArtNetValueTable::shared();
};

TEST_F(ArtNetValueTableTest, ReadsBytesAndSixteenBitPairs) {
    ArtNetValueTable::Frame frame{};
    frame[10] = 0x12;
    frame[11] = 0x34;
    frame[511] = 51;
    table.setFrame(1, frame);
    table.setScale(512 + 10, {0, true});
    table.setScale(1023, {0, true});
    EXPECT_FLOAT_EQ(*table.channelValue(512 + 10), 4660.0f / 65535.0f);
    EXPECT_FLOAT_EQ(*table.channelValue(512 + 11), 0x34 / 255.0f);
    // The last channel has no fine byte after it: it reads as 8 bit.
    EXPECT_FLOAT_EQ(*table.channelValue(1023), 0.2f);
    EXPECT_FALSE(table.channelValue(-1));
    EXPECT_FALSE(table.channelValue(5 * 512));
}

TEST_F(ArtNetValueTableTest, SmoothingStartsAtTheRawValueAndFollowsTheTimeConstant) {
    ArtNetValueTable::Frame frame{};
    table.setFrame(0, frame);
    table.setScale(4, {100, false});
    EXPECT_FLOAT_EQ(*table.channelValue(4), 0.0f);
    frame[4] = 255;
    table.setFrame(0, frame);
    fakeNow += 0.1;
    EXPECT_NEAR(*table.channelValue(4), 1 - std::exp(-1.0), 1e-6);
    // A reset scale forgets the smoothing: the next read is raw.
    table.removeScale(4);
    EXPECT_FLOAT_EQ(*table.channelValue(4), 1.0f);
}

TEST_F(ArtNetValueTableTest, ColorComponentsInEachModel) {
    ArtNetValueTable::Frame frame{};
    frame[0] = 0;
    frame[1] = 255;
    frame[2] = 0;  // green
    table.setFrame(0, frame);
    EXPECT_NEAR(table.colorComponentValue(0, ArtNetColorModel::rgb, 0), 1.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(table.colorComponentValue(0, ArtNetColorModel::hsv, 1), 1.0f);
    EXPECT_FLOAT_EQ(table.colorComponentValue(0, ArtNetColorModel::hsv, 9), 0.0f);  // clamped to value
    // hsl: lightness 0 gives value 0 and saturation 0.
    EXPECT_FLOAT_EQ(table.colorComponentValue(0, ArtNetColorModel::hsl, 1), 0.0f);
    // A universe without a frame counts as black.
    EXPECT_FLOAT_EQ(table.colorComponentValue(9 * 512, ArtNetColorModel::rgb, 2), 0.0f);
}

TEST_F(ArtNetValueTableTest, ScaleStoredFormNeedsBothKeys) {
    EXPECT_EQ(decodeFromBytes<ArtNetChannelScale>(R"({"smoothingMs":5,"is16Bit":true})"),
              (ArtNetChannelScale{5, true}));
    EXPECT_THROW(decodeFromBytes<ArtNetChannelScale>(R"({"smoothingMs":5})"), DecodingError);
}

TEST_F(ArtNetValueTableTest, NonFiniteSmoothingTimesAndABackwardClockAreHarmless) {
    ArtNetValueTable::Frame frame{};
    frame[4] = 255;
    table.setFrame(0, frame);
    table.setScale(4, {0, false});
    table.setScale(4, {std::numeric_limits<float>::infinity(), false});
    table.replaceScales({{5, {std::nanf(""), false}}});
    EXPECT_FLOAT_EQ(*table.channelValue(4), 1.0f);  // no scale at all after the replace

    table.setScale(4, {1, false});
    fakeNow = 100;
    EXPECT_FLOAT_EQ(*table.channelValue(4), 1.0f);
    fakeNow = 0;  // back by 100 s
    EXPECT_FLOAT_EQ(*table.channelValue(4), 1.0f);
}

}  // namespace
}  // namespace quillora
