#include "model/track/TrackDecodeDepth.h"

#include <thread>

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(TrackDecodeDepthTest, CountsPerThread) {
    ASSERT_EQ(TrackDecodeDepth::read(), 0);
    TrackDecodeDepth::increment();
    TrackDecodeDepth::increment();
    EXPECT_EQ(TrackDecodeDepth::read(), 2);
    int64_t seenElsewhere = -1;
    std::thread other([&] { seenElsewhere = TrackDecodeDepth::read(); });
    other.join();
    EXPECT_EQ(seenElsewhere, 0);
    TrackDecodeDepth::decrement();
    TrackDecodeDepth::decrement();
    EXPECT_EQ(TrackDecodeDepth::read(), 0);
}

}  // namespace
}  // namespace quillora
