#include "model/parameters/Legacy3DEnvironmentIndexEntries.h"

#include <gtest/gtest.h>

#include "model/parameters/ParameterIndexable.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::filled;
using testing::join;

struct SoundLayer final : ParameterIndexable {
    std::shared_ptr<BoolValue> enabled = BoolValue::create(true);
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const override {
        return {ParameterIndexEntry::initBool(enabled, prefix + " \u2192 Enabled")};
    }
};

TEST(Legacy3DEnvironmentIndexEntriesTest, EnvironmentThenLightsWithTheirSound) {
    auto environment = filled(Legacy3DEnvironmentIndexEntries::environmentLayout());
    EXPECT_EQ(Legacy3DEnvironmentIndexEntries::environmentEntries(environment, "E").size(), 53u);
    environment.lights = {filled(Legacy3DEnvironmentIndexEntries::lightLayout()),
                          filled(Legacy3DEnvironmentIndexEntries::lightLayout())};
    environment.lights[1].soundLayer = std::make_shared<SoundLayer>();
    auto paths = testing::pathsOf(Legacy3DEnvironmentIndexEntries::environmentEntries(environment, "E"));
    ASSERT_EQ(paths.size(), 53u + 16 + 17);
    EXPECT_EQ(paths[53 + 16 + 13], join({"E", "Light 2", "Color"}) + " H");
    EXPECT_EQ(paths.back(), join({"E", "Light 2", "Sound", "Enabled"}));
    environment.lights[1].soundLayer.reset();
    EXPECT_EQ(Legacy3DEnvironmentIndexEntries::environmentEntries(environment, "E").size(), 53u + 32);
    testing::settle();
}

}  // namespace
}  // namespace quillora
