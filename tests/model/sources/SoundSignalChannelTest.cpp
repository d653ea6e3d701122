#include "model/sources/SoundSignalChannel.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(SoundSignalChannelTest, EachPackingUnpacks) {
    struct Case {
        int64_t channel;
        int64_t layer;
        SoundSignal signal;
    };
    const Case cases[] = {
        {1, 0, SoundSignal::envelope},
        {8 * 3 + 2, 3, SoundSignal::value},
        {1000 + 16 * 2 + 9, 2, SoundSignal::snare},
        {1000 + 16 + 12, 1, SoundSignal::trigger},
        {10000 + 16 * 5 + 3, 5, SoundSignal::rate},
        {-4, 0, SoundSignal::trigger},
    };
    for (const Case& c : cases) {
        SoundSignalChannel decoded = SoundSignalChannel::initFromRawChannel(c.channel);
        EXPECT_EQ(decoded.layerIndex, c.layer) << c.channel;
        EXPECT_EQ(decoded.signal, c.signal) << c.channel;
    }
}

}  // namespace
}  // namespace quillora
