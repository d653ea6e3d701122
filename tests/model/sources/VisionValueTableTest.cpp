#include "model/sources/VisionValueTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora {
namespace {

TEST(VisionValueTableTest, AChannelWithoutAFiniteReadingKeepsItsLastOne) {
    VisionValueTable& table = VisionValueTable::shared();
    table.removeAllForTesting();
    VisionValueTable::Snapshot snapshot{};
    snapshot[0] = 0.25f;
    snapshot[1] = 0.5f;
    snapshot[2] = 0.75f;
    table.setSnapshot(snapshot);
    snapshot[0] = std::nanf("");
    snapshot[1] = std::numeric_limits<float>::infinity();
    snapshot[2] = 0.125f;
    table.setSnapshot(snapshot);
    VisionValueTable::Snapshot read = table.mappingSnapshot(0);
    EXPECT_FLOAT_EQ(read[0], 0.25f);
    EXPECT_FLOAT_EQ(read[1], 0.5f);
    EXPECT_FLOAT_EQ(read[2], 0.125f);
    table.removeAllForTesting();
}

}  // namespace
}  // namespace quillora
