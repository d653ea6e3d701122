#include "model/parameters/VisionMappingType.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(VisionMappingTypeTest, ChannelsBelongToTheGroupOfTheirRun) {
    struct Case {
        int64_t channel;
        VisionMappingType group;
    };
    const Case cases[] = {
        {-5, VisionMappingType::face},          {6, VisionMappingType::face},
        {7, VisionMappingType::hand},           {12, VisionMappingType::hand},
        {13, VisionMappingType::body},          {22, VisionMappingType::faceLandmarks},
        {33, VisionMappingType::handFull},      {34, VisionMappingType::bodyFull},
        {53, VisionMappingType::bodyFull},      {59, VisionMappingType::rightHand},
        {60, VisionMappingType::rightHandFull}, {200, VisionMappingType::rightHandFull},
    };
    for (const Case& c : cases) EXPECT_EQ(visionMappingTypeForChannel(c.channel), c.group) << c.channel;
    EXPECT_EQ(baseChannel(VisionMappingType::bodyFull), 34);
    EXPECT_FALSE(visionMappingTypeFromRawValue(8));
    EXPECT_EQ(visionMappingTypeFromRawValue(3), VisionMappingType::faceLandmarks);
}

TEST(VisionMappingTypeTest, BadgesNameTheFeatureOrVIS) {
    EXPECT_EQ(visionBadgeLabel(0), "FX");
    EXPECT_EQ(visionBadgeLabel(-1), "VIS");
    EXPECT_EQ(visionBadgeLabel(22), "MTH");
    EXPECT_EQ(visionBadgeLabel(51), "RAY");
    EXPECT_EQ(visionBadgeLabel(70), "RLC");
    EXPECT_EQ(visionBadgeLabel(71), "VIS");
}

}  // namespace
}  // namespace quillora
