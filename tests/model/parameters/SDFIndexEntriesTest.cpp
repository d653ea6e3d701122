#include "model/parameters/SDFIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::join;

TEST(SDFIndexEntriesTest, GeneratorThenEveryShapeByPosition) {
    auto renderer = testing::filled(SDFIndexEntries::rendererLayout());
    EXPECT_EQ(SDFIndexEntries::rendererEntries(renderer, "S").size(), 12u);
    for (int i = 0; i < 3; ++i) renderer.primitives.push_back(testing::filled(SDFIndexEntries::primitiveLayout()));
    auto entries = SDFIndexEntries::rendererEntries(renderer, "S");
    ASSERT_EQ(entries.size(), 12u + 59u * 3u);
    EXPECT_EQ(entries[11].path, join({"S", "Fog Start"}));
    EXPECT_EQ(entries[12].path, join({"S", "Shape 1", "Pos X"}));
    EXPECT_EQ(entries[12 + 49].path, join({"S", "Shape 1", "Mass"}));
    EXPECT_EQ(entries[12 + 59 + 50 + 4].path, join({"S", "Shape 2", "Rim Color"}) + " S");
    EXPECT_EQ(entries[12 + 59 + 50 + 4].id, renderer.primitives[1].rimColor->s()->id());
    EXPECT_EQ(entries.back().path, join({"S", "Shape 3", "Gradient Color"}) + " V");
    // Moving a shape renumbers the paths; the ids stay with the values.
    std::swap(renderer.primitives[0], renderer.primitives[2]);
    auto moved = SDFIndexEntries::rendererEntries(renderer, "S");
    EXPECT_EQ(moved[12].id, entries[12 + 59 * 2].id);
    EXPECT_EQ(moved[12].path, entries[12].path);
    testing::settle();
}

}  // namespace
}  // namespace quillora
