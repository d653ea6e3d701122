#include "model/parameters/Scene3DCameraIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"

namespace quillora {
namespace {

TEST(Scene3DCameraIndexEntriesTest, FreeFlyThenOrbitValues) {
    auto camera = testing::filled(Scene3DCameraIndexEntries::cameraLayout());
    auto paths = testing::pathsOf(Scene3DCameraIndexEntries::entries(camera, "C \u2192 3D Camera"));
    ASSERT_EQ(paths.size(), 12u);
    EXPECT_EQ(paths.front(), testing::join({"C", "3D Camera", "Pos X"}));
    EXPECT_EQ(paths[5], testing::join({"C", "3D Camera", "Target X"}));
    EXPECT_EQ(paths.back(), testing::join({"C", "3D Camera", "FOV"}));
}

}  // namespace
}  // namespace quillora
