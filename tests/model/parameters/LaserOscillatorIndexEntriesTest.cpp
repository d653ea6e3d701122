#include "model/parameters/LaserOscillatorIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::filled;
using testing::join;

TEST(LaserOscillatorIndexEntriesTest, ChannelsComeFirstThenTheGeneratorsValues) {
    auto generator = filled(LaserOscillatorIndexEntries::generatorLayout());
    generator.oscX = filled(LaserOscillatorIndexEntries::channelLayout());
    generator.oscY = filled(LaserOscillatorIndexEntries::channelLayout());
    generator.oscZ = filled(LaserOscillatorIndexEntries::channelLayout());
    auto entries = LaserOscillatorIndexEntries::generatorEntries(generator, "C \u2192 Oscillator");
    ASSERT_EQ(entries.size(), 42u);
    EXPECT_EQ(entries.front().path, join({"C", "Oscillator", "Osc X", "Waveform"}));
    EXPECT_EQ(entries[6].path, join({"C", "Oscillator", "Osc Y", "Waveform"}));
    EXPECT_EQ(entries[12].path, join({"C", "Oscillator", "Osc Z", "Waveform"}));
    EXPECT_EQ(entries[18].path, join({"C", "Oscillator", "Hue"}));
    EXPECT_EQ(entries.back().path, join({"C", "Oscillator", "Audio Volume"}));
    EXPECT_EQ(entries.front().id, generator.oscX.waveformSelect->id());
    // The waveform is a choice: no manual or snapshot value.
    EXPECT_FALSE(entries.front().readManualValue);
    EXPECT_FALSE(entries.front().writeSnapshotValue);
    EXPECT_TRUE(entries[1].readManualValue);
}

}  // namespace
}  // namespace quillora
