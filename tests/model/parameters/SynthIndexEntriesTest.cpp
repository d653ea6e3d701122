#include "model/parameters/SynthIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"

namespace quillora {
namespace {

using testing::join;

TEST(SynthIndexEntriesTest, FiftyTwoEntriesUnderThePrefixOrSynth) {
    auto synth = testing::filled(SynthIndexEntries::synthLayout());
    auto entries = SynthIndexEntries::entries(synth, "Synth");
    ASSERT_EQ(entries.size(), 52u);
    EXPECT_EQ(entries.front().path, join({"Synth", "OSC A", "Enabled"}));
    EXPECT_EQ(entries.back().path, join({"Synth", "Enabled"}));
    EXPECT_EQ(entries[23].path, join({"Synth", "Filter", "Type"}));
    EXPECT_EQ(entries[23].id, synth.filterType->id());
    size_t floats = 0;
    for (const auto& entry : entries) floats += entry.floatValue ? 1 : 0;
    EXPECT_EQ(floats, 41u);
    EXPECT_EQ(testing::pathsOf(SynthIndexEntries::entries(synth, "")), testing::pathsOf(entries));
    EXPECT_EQ(SynthIndexEntries::entries(synth, "X").front().path, join({"X", "OSC A", "Enabled"}));
}

}  // namespace
}  // namespace quillora
