#include "platform/coding/AnyCodingKey.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(AnyCodingKeyTest, IntegerKeyCarriesItsDecimalText) {
    AnyCodingKey negative(-12);
    EXPECT_EQ(negative.stringValue, "-12");
    EXPECT_EQ(negative.intValue, -12);
    AnyCodingKey zero(0);
    EXPECT_EQ(zero.stringValue, "0");
    EXPECT_EQ(zero.intValue, 0);
    AnyCodingKey large(int64_t{9007199254740993});
    EXPECT_EQ(large.stringValue, "9007199254740993");
}

TEST(AnyCodingKeyTest, TextKeyHasNoInteger) {
    AnyCodingKey digits("12");
    EXPECT_EQ(digits.stringValue, "12");
    EXPECT_FALSE(digits.intValue.has_value());
    EXPECT_NE(digits, AnyCodingKey(12));
    EXPECT_EQ(AnyCodingKey(std::string("scene3_d_camera")).stringValue, "scene3_d_camera");
}

TEST(AnyCodingKeyTest, DescriptionsReadLikeThePlatforms) {
    EXPECT_EQ(AnyCodingKey("x").debugDescription(), "CodingKeys(stringValue: \"x\", intValue: nil)");
    EXPECT_EQ(AnyCodingKey(2).debugDescription(), "CodingKeys(stringValue: \"2\", intValue: 2)");
    CodingPath path{AnyCodingKey("tracks"), AnyCodingKey(2), AnyCodingKey("effects"), AnyCodingKey(0),
                    AnyCodingKey(1), AnyCodingKey("name")};
    EXPECT_EQ(codingPathDescription(path), "tracks[2].effects[0][1].name");
    EXPECT_EQ(codingPathDescription({}), "");
}

}  // namespace
}  // namespace quillora
