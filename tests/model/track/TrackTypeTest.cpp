#include "model/track/TrackType.h"

#include <gtest/gtest.h>

#include "model/track/EffectType.h"

namespace quillora {
namespace {

TEST(TrackTypeTest, RawTextIsTheCaseNameExactly) {
    EXPECT_EQ(allTrackTypes.size(), 16u);
    for (TrackType type : allTrackTypes) EXPECT_EQ(trackTypeFromRawValue(rawValue(type)), type);
    EXPECT_EQ(trackTypeFromRawValue("layer"), TrackType::layer);
    EXPECT_EQ(trackTypeFromRawValue("Layer"), std::nullopt);
    EXPECT_EQ(trackTypeFromRawValue("effectBus"), TrackType::effectBus);
    EXPECT_EQ(trackTypeFromRawValue("effectbus"), std::nullopt);
    EXPECT_EQ(rawValue(TrackType::pointCloud3d), "pointCloud3d");
}

TEST(TrackTypeTest, EffectTypeRawText) {
    EXPECT_EQ(rawValue(EffectType::layer), "layer");
    EXPECT_EQ(effectTypeFromRawValue("effect"), EffectType::effect);
    EXPECT_EQ(effectTypeFromRawValue("Effect"), std::nullopt);
}

}  // namespace
}  // namespace quillora
