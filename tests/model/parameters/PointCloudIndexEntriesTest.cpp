#include "model/parameters/PointCloudIndexEntries.h"

#include <gtest/gtest.h>

#include "model/parameters/ParameterIndexable.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::filled;
using testing::join;

PointCloudIndexEntries::PlaylistTriggers triggers(size_t sources) {
    PointCloudIndexEntries::PlaylistTriggers playlist{
        BoolValue::create(false), BoolValue::create(false), BoolValue::create(false), {}};
    for (size_t i = 0; i < sources; ++i) playlist.sourceTriggers.push_back(BoolValue::create(false));
    return playlist;
}

PointCloudIndexEntries::Colorizer colorizer() {
    PointCloudIndexEntries::Colorizer colorizer;
    for (int i = 0; i < 10; ++i) colorizer.floatValues.push_back(FloatValue::create(0));
    colorizer.driverSelect = SelectValue::create({"A"}, 0);
    return colorizer;
}

struct Generator final : ParameterIndexable {
    std::shared_ptr<FloatValue> size = FloatValue::create(0);
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const override {
        return {ParameterIndexEntry::initFloat(size, prefix + " \u2192 Size")};
    }
};

TEST(PointCloudIndexEntriesTest, PointCloudListsItsLooksColoursColorizerAndTriggers) {
    auto particles = filled(PointCloudIndexEntries::particlesLayout());
    particles.pointTracking = filled(PointCloudIndexEntries::trackingLayout());
    particles.pointVolume = filled(PointCloudIndexEntries::volumeLayout());
    particles.pointAscii = filled(PointCloudIndexEntries::asciiLayout());
    particles.lineShape = filled(PointCloudIndexEntries::lineShapeLayout());
    particles.colorizer = colorizer();
    particles.sources = triggers(0);
    particles.texts = triggers(0);
    auto entries = PointCloudIndexEntries::particlesEntries(particles, "P");
    EXPECT_EQ(entries.size(), 50u + 7 + 5 + 6 + 9 + 9 + 11 + 6);
    EXPECT_EQ(entries[5].path, join({"P", "Point Size"}));
    EXPECT_EQ(entries[5].id, particles.pointMaxSize->id());
    EXPECT_EQ(entries[49].path, join({"P", "Transition Amount"}));

    particles.sources = triggers(3);
    particles.texts = triggers(1);
    particles.legacyDeformers = filled(PointCloudIndexEntries::legacyDeformersLayout());
    auto paths = testing::pathsOf(PointCloudIndexEntries::particlesEntries(particles, "P"));
    EXPECT_EQ(paths.size(), 50u + 27 + 5 + 9 + 11 + 6 + 4);
    EXPECT_EQ(paths[paths.size() - 2], join({"P", "Point Cloud 3"}));
    EXPECT_EQ(paths.back(), join({"P", "Text 1"}));
    EXPECT_NE(std::find(paths.begin(), paths.end(), join({"P", "Text Next"})), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), join({"P", "Amount"})), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), join({"P", "Noise Bits Tint Color"}) + " H"), paths.end());
    testing::settle();
}

TEST(PointCloudIndexEntriesTest, SplatsAndTheColorizerMask) {
    auto splats = filled(PointCloudIndexEntries::splatsLayout());
    splats.colorizer = colorizer();
    splats.sources = triggers(2);
    auto paths = testing::pathsOf(PointCloudIndexEntries::splatsEntries(splats, "S"));
    ASSERT_EQ(paths.size(), 7u + 3 + 11 + 2);
    EXPECT_EQ(paths[7], join({"S", "Next"}));
    EXPECT_EQ(paths[10], join({"S", "Amount"}));
    EXPECT_EQ(paths[20], join({"S", "Driver"}));
    EXPECT_EQ(paths.back(), join({"S", "Splat 2"}));

    splats.colorizer.maskGeneratorOn = BoolValue::create(true);
    splats.colorizer.maskGenerator = std::make_shared<Generator>();
    auto masked = testing::pathsOf(PointCloudIndexEntries::colorizerEntries(splats.colorizer, "S"));
    ASSERT_EQ(masked.size(), 13u);
    EXPECT_EQ(masked[11], join({"S", "Colorizer", "Mask", "On"}));
    EXPECT_EQ(masked[12], join({"S", "Colorizer", "Mask", "Size"}));
}

}  // namespace
}  // namespace quillora
