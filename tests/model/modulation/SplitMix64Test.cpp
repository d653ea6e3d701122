#include "model/modulation/SplitMix64.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(SplitMix64Test, MatchesTheReferenceSequenceFromSeedZero) {
    EXPECT_EQ(SplitMix64::output(0, 1), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(SplitMix64::output(0, 2), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(SplitMix64::output(0, 3), 0x06C45D188009454Full);
}

TEST(SplitMix64Test, UnitFloatIsTheTopTwentyFourBits) {
    for (uint64_t n = 1; n <= 3; ++n) {
        float expected = static_cast<float>(SplitMix64::output(0, n) >> 40) / 16777216.0f;
        EXPECT_EQ(SplitMix64::unitFloat(0, n), expected);
        EXPECT_GE(SplitMix64::unitFloat(0, n), 0.0f);
        EXPECT_LT(SplitMix64::unitFloat(0, n), 1.0f);
    }
    EXPECT_FLOAT_EQ(SplitMix64::unitFloat(0, 1), static_cast<float>(0xE220A8u) / 16777216.0f);
}

TEST(SplitMix64Test, TheSeedShiftsTheSequence) {
    // Seed s at n is seed 0 at the point s + n × gamma: the counter form is a pure function.
    EXPECT_EQ(SplitMix64::output(SplitMix64::goldenGamma, 1), SplitMix64::output(0, 2));
    EXPECT_NE(SplitMix64::output(1, 1), SplitMix64::output(0, 1));
}

}  // namespace
}  // namespace quillora
