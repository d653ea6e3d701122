#include "model/parameters/Metal3DIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::filled;
using testing::join;

Metal3DIndexEntries::Node node(Metal3DIndexEntries::Item item) {
    auto node = filled(Metal3DIndexEntries::nodeLayout());
    node.renderItem = std::move(item);
    return node;
}

TEST(Metal3DIndexEntriesTest, NodesAreLabelledAndCountedByKind) {
    auto renderer = filled(Metal3DIndexEntries::rendererLayout());
    EXPECT_EQ(Metal3DIndexEntries::rendererEntries(renderer, "R").size(), 7u);
    renderer.renderItems = {node(PointCloudIndexEntries::Particles{}), node(filled(Metal3DIndexEntries::lightLayout())),
                            node(PointCloudIndexEntries::Particles{}), node(PointCloudIndexEntries::Particles{})};
    std::vector<std::string> firsts;
    for (const auto& entry : Metal3DIndexEntries::rendererEntries(renderer, "R"))
        if (entry.path.ends_with(" \u2192 Origin X")) firsts.push_back(entry.path);
    EXPECT_EQ(firsts,
              (std::vector<std::string>{join({"R", "Points", "Origin X"}), join({"R", "Light Source", "Origin X"}),
                                        join({"R", "Points 2", "Origin X"}), join({"R", "Points 3", "Origin X"})}));
    testing::settle();
}

TEST(Metal3DIndexEntriesTest, LightAndTrailNodesListTheNodeThenTheItem) {
    auto light = node(filled(Metal3DIndexEntries::lightLayout()));
    auto entries = Metal3DIndexEntries::nodeEntries(light, "N");
    ASSERT_EQ(entries.size(), 23u);
    EXPECT_EQ(entries[0].path, join({"N", "X"}));
    EXPECT_EQ(entries[13].path, join({"N", "X"}));
    EXPECT_EQ(entries[0].id, light.x->id());
    EXPECT_EQ(entries[13].id, std::get<Metal3DIndexEntries::Light>(light.renderItem).xPos->id());
    EXPECT_EQ(entries.back().path, join({"N", "Color"}) + " V");
    EXPECT_EQ(Metal3DIndexEntries::nodeEntries(node(filled(Metal3DIndexEntries::drawTrailLayout())), "N").size(), 24u);
    testing::settle();
}

}  // namespace
}  // namespace quillora
