#include "model/sources/ControlInputLabels.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(ControlInputLabelsTest, ArtNetChannelsNameUniverseAndSlot) {
    EXPECT_EQ(ControlInputLabels::artNetChannelLabel(0), "U0 \u00B7 CH 1");
    EXPECT_EQ(ControlInputLabels::artNetChannelLabel(512), "U1 \u00B7 CH 1");
    EXPECT_EQ(ControlInputLabels::artNetChannelLabel(1023), "U1 \u00B7 CH 512");
}

TEST(ControlInputLabelsTest, DJDeckChannelsNameDeckAndControl) {
    struct Case {
        int64_t channel;
        const char* label;
    };
    const Case cases[] = {
        {17, "Deck B \u00B7 BPM"}, {36, "Deck C \u00B7 EQ High"}, {64, "Crossfader"}, {65, "Active Deck"},
        {70, "ZID"},               {42, "ZID"},                   {-5, "Deck A \u00B7 Position"}, {86, "Deck ? \u00B7 Upfader"},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlInputLabels::djDeckChannelLabel(c.channel), c.label) << c.channel;
}

}  // namespace
}  // namespace quillora
