#include "model/chain/InterfaceColor.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(InterfaceColorTest, ThemeColours) {
    EXPECT_EQ(InterfaceColor::accentGreen(), (InterfaceColor{0.08, 0.73, 0.42, 1}));
    EXPECT_DOUBLE_EQ(InterfaceColor::accentOrange().red, 202.0 / 255.0);
    EXPECT_DOUBLE_EQ(InterfaceColor::accentOrange().green, 54.0 / 255.0);
    EXPECT_DOUBLE_EQ(InterfaceColor::accentOrange().blue, 5.0 / 255.0);
    EXPECT_EQ(&InterfaceColor::accentGreen(), &InterfaceColor::accentGreen());
}

TEST(InterfaceColorTest, InterpolationMixesRgbAndKeepsTheReceiversAlpha) {
    InterfaceColor halfRed{1, 0, 0, 0.5};
    InterfaceColor blue{0, 0, 1, 1};
    EXPECT_EQ(halfRed.interpolate(blue, 0.5), (InterfaceColor{0.5, 0, 0.5, 0.5}));
    EXPECT_EQ(halfRed.interpolate(blue, 0), halfRed);
    EXPECT_EQ(halfRed.interpolate(blue, 1), (InterfaceColor{0, 0, 1, 0.5}));
    // t is not clamped.
    EXPECT_EQ(halfRed.interpolate(blue, 2), (InterfaceColor{-1, 0, 2, 0.5}));
}

}  // namespace
}  // namespace quillora
