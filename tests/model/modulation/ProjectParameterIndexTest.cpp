#include "model/modulation/ProjectParameterIndex.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

ParameterIndexEntry entry(const UUID& id, std::string path) {
    ParameterIndexEntry made;
    made.id = id;
    made.path = std::move(path);
    return made;
}

TEST(ProjectParameterIndexTest, TheFirstEntryOfAnIdentifierStays) {
    UUID shared = UUID::random();
    UUID other = UUID::random();
    ProjectParameterIndex index =
        ProjectParameterIndex::build({entry(shared, "A"), entry(other, "B"), entry(shared, "C")});
    EXPECT_EQ(index.entries.size(), 2u);
    ASSERT_TRUE(index.find(shared));
    EXPECT_EQ(index.find(shared)->path, "A");
    EXPECT_EQ(index.find(other)->path, "B");
    EXPECT_FALSE(index.find(UUID::random()));
    EXPECT_TRUE(ProjectParameterIndex::build({}).entries.empty());
    EXPECT_FALSE(ProjectParameterIndex::empty().find(shared));
}

}  // namespace
}  // namespace quillora
