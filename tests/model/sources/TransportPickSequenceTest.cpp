#include "model/sources/TransportPickSequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/modulation/SplitMix64.h"
#include "model/sources/TransportStamp.h"

namespace quillora {
namespace {

TEST(TransportPickSequenceTest, NumbersPicksFromOneAfterEachTransportRestart) {
    TransportPickSequence sequence;
    const uint64_t seed = 0x1234;
    std::vector<float> first;
    for (int i = 0; i < 3; ++i) first.push_back(sequence.nextUnitRandom(seed));
    EXPECT_EQ(sequence.pickIndex, 3);
    EXPECT_EQ(first[0], SplitMix64::unitFloat(seed, 1));
    EXPECT_EQ(first[2], SplitMix64::unitFloat(seed, 3));

    incrementTransportRestartStamp();
    std::vector<float> again;
    for (int i = 0; i < 3; ++i) again.push_back(sequence.nextUnitRandom(seed));
    EXPECT_EQ(again, first);
    EXPECT_EQ(sequence.sequenceWatch, transportRestartStamp());
}

TEST(TransportPickSequenceTest, PickOtherIndexNeverRepeatsTheCurrentItem) {
    TransportPickSequence sequence;
    for (int64_t count : {2, 3, 7}) {
        for (int64_t current = 0; current < count; ++current) {
            for (int i = 0; i < 50; ++i) {
                int64_t picked = sequence.pickOtherIndex(count, current, 99);
                EXPECT_NE(picked, current);
                EXPECT_GE(picked, 0);
                EXPECT_LT(picked, count);
            }
        }
    }
}

TEST(TransportPickSequenceTest, CreatedWithBothWatchesOnTheCurrentStamp) {
    incrementTransportRestartStamp();
    TransportPickSequence sequence;
    EXPECT_EQ(sequence.pickIndex, 0);
    EXPECT_EQ(sequence.sequenceWatch, transportRestartStamp());
    EXPECT_EQ(sequence.triggerWatch, transportRestartStamp());
}

}  // namespace
}  // namespace quillora
