#include "model/parameters/ParticleSimIndexEntries.h"

#include <gtest/gtest.h>

#include "tests/model/parameters/IndexFieldFill.h"

namespace quillora {
namespace {

using testing::filled;

TEST(ParticleSimIndexEntriesTest, ForcesFollowUnlessAnOperatorOwnsThem) {
    auto simulation = filled(ParticleSimIndexEntries::simulationLayout());
    EXPECT_EQ(ParticleSimIndexEntries::simulationEntries(simulation, "P").size(), 34u);
    for (int i = 0; i < 2; ++i)
        simulation.forceGenerators.push_back(filled(ParticleSimIndexEntries::forceGeneratorLayout()));
    auto entries = ParticleSimIndexEntries::simulationEntries(simulation, "P");
    ASSERT_EQ(entries.size(), 34u + 64u);
    EXPECT_EQ(entries[7].path, testing::join({"P", "Lifetime On"}));
    EXPECT_FALSE(entries[7].readManualValue);
    EXPECT_EQ(entries[34 + 32].path, testing::join({"P", "Generator 2", "Strength"}));
    EXPECT_EQ(entries.back().path, testing::join({"P", "Generator 2", "Light Bulb Size"}));
    simulation.forcesOwnedByOperator = true;
    EXPECT_EQ(ParticleSimIndexEntries::simulationEntries(simulation, "P").size(), 34u);
}

}  // namespace
}  // namespace quillora
