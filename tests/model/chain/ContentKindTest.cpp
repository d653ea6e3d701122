#include "model/chain/ContentKind.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/chain/InterfaceColor.h"

namespace quillora {
namespace {

using enum ContentKind;
using Color = ContentKindColor;

TEST(ContentKindTest, EveryKindHasItsColour) {
    const std::map<ContentKind, Color> expected{
        {generator, Color::blue},
        {effect, Color::accentOrange},
        {gpuEffect, Color::purple},
        {feedback, Color::orange},
        {displacement, Color::accentGreen},
        {threeD, Color::accentGreen},
        {laser, Color::yellow},
        {text, Color::pink},
        {video, Color::videoRed},
        {image, Color::blue},
        {gif, Color::green},
        {localMedia, Color::gray},
        {externalInput, Color::indigo},
        {chain, Color::indigo},
        {pointOperator, Color::accentGreen},
        {simulation, Color::orange},
        {audio, Color::green},
        {falloff, Color::purple},
        {world, Color::accentGreen},
        {parameterSnapshot, Color::purple},
        {worldCamera, Color::blue},
        {worldLightRig, Color::yellow},
        {worldLook, Color::accentGreen},
        {output, Color::yellow},
        {recording, Color::red},
        {midi, Color::purple},
        {network, Color::yellow},
    };
    ASSERT_EQ(allContentKinds().size(), expected.size());
    EXPECT_EQ(std::set<ContentKind>(allContentKinds().begin(), allContentKinds().end()).size(), contentKindCount);
    for (ContentKind kind : allContentKinds()) EXPECT_EQ(color(kind), expected.at(kind)) << static_cast<int>(kind);
    EXPECT_EQ(allContentKinds().front(), generator);
    EXPECT_EQ(allContentKinds().back(), network);
}

TEST(ContentKindTest, CustomColoursAreSharedConstants) {
    std::set<ContentKind> green;
    for (ContentKind kind : allContentKinds())
        if (color(kind) == Color::accentGreen) green.insert(kind);
    EXPECT_EQ(green, (std::set<ContentKind>{displacement, threeD, pointOperator, world, worldLook}));

    EXPECT_EQ(customColor(Color::accentGreen), &InterfaceColor::accentGreen());
    EXPECT_EQ(customColor(Color::accentOrange), &InterfaceColor::accentOrange());
    ASSERT_NE(customColor(Color::videoRed), nullptr);
    EXPECT_EQ(*customColor(Color::videoRed), (InterfaceColor{0.92, 0.30, 0.33, 1}));
    EXPECT_EQ(customColor(Color::videoRed), customColor(color(video)));
    for (Color named : {Color::blue, Color::purple, Color::orange, Color::yellow, Color::pink, Color::green,
                        Color::gray, Color::indigo, Color::red})
        EXPECT_EQ(customColor(named), nullptr) << static_cast<int>(named);
}

}  // namespace
}  // namespace quillora
