#include "model/values/BoolHitGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/modulation/SplitMix64.h"

namespace quillora {
namespace {

TEST(BoolHitGateTest, OpenOnlyWithFullChanceAndNoCounting) {
    EXPECT_TRUE((BoolHitGate{1, 1, 0}).isOpen());
    EXPECT_TRUE((BoolHitGate{std::numeric_limits<float>::quiet_NaN(), 0, 0}).isOpen());
    EXPECT_FALSE((BoolHitGate{0.99f, 1, 0}).isOpen());
    EXPECT_FALSE((BoolHitGate{1, 2, 0}).isOpen());
}

TEST(BoolHitGateTest, EveryAndOffsetSelectOneHitOfEachRun) {
    std::vector<int64_t> passed;
    for (int64_t n = 0; n < 12; ++n)
        if (BoolHitGate::passes(n, 7, 4, 1, 1)) passed.push_back(n);
    EXPECT_EQ(passed, (std::vector<int64_t>{1, 5, 9}));
}

TEST(BoolHitGateTest, ChanceDrawsAreDeterministic) {
    const uint64_t seed = 0xABCDEF;
    int passedCount = 0;
    for (int64_t n = 0; n < 1000; ++n) {
        bool passes = BoolHitGate::passes(n, seed, 1, 0, 0.5f);
        EXPECT_EQ(passes, BoolHitGate::passes(n, seed, 1, 0, 0.5f));
        EXPECT_EQ(passes, 0.5f > SplitMix64::unitFloat(seed, static_cast<uint64_t>(n) + 1));
        passedCount += passes;
    }
    EXPECT_GT(passedCount, 400);
    EXPECT_LT(passedCount, 600);
    EXPECT_FALSE(BoolHitGate::passes(0, seed, 1, 0, 0));
}

// A chance that is not a number opens a gate that does not count, but a counting gate draws
// against it and no draw beats it.
TEST(BoolHitGateTest, ANotANumberChanceOpensOnlyAGateThatDoesNotCount) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE((BoolHitGate{nan, 1, 0}).isOpen());
    EXPECT_FALSE((BoolHitGate{nan, 2, 0}).isOpen());
    for (int64_t n = 0; n < 8; ++n) EXPECT_FALSE(BoolHitGate::passes(n, 0xABCDEF, 2, 0, nan)) << n;
}

}  // namespace
}  // namespace quillora
