#include "model/track/TrackColor.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(TrackColorTest, RawTextIsTheCaseName) {
    EXPECT_EQ(allTrackColors.size(), 12u);
    for (TrackColor color : allTrackColors) EXPECT_EQ(trackColorFromRawValue(rawValue(color)), color);
    EXPECT_EQ(rawValue(TrackColor::emerald), "emerald");
    EXPECT_EQ(trackColorFromRawValue("Red"), std::nullopt);
}

TEST(TrackColorTest, NuanceShadesByItsRemainderModuloThree) {
    const RGBA red = displayColor(TrackColor::red);
    EXPECT_FLOAT_EQ(red.r, 202.0f / 255.0f);
    EXPECT_FLOAT_EQ(red.g, 54.0f / 255.0f);
    EXPECT_FLOAT_EQ(red.b, 5.0f / 255.0f);
    EXPECT_EQ(displayColor(TrackColor::emerald), (RGBA{0.08f, 0.73f, 0.42f, 1}));

    const RGBA lighter{red.r + (1 - red.r) * 0.25f, red.g + (1 - red.g) * 0.25f, red.b + (1 - red.b) * 0.25f, 1};
    const RGBA darker{red.r * 0.75f, red.g * 0.75f, red.b * 0.75f, 1};
    struct Row {
        int64_t nuance;
        RGBA expected;
    };
    for (const Row& row : {Row{0, red}, Row{1, lighter}, Row{2, darker}, Row{4, lighter}, Row{-1, red}, Row{3, red}}) {
        RGBA shaded = displayColor(TrackColor::red, row.nuance);
        EXPECT_NEAR(shaded.r, row.expected.r, 1e-6) << row.nuance;
        EXPECT_NEAR(shaded.g, row.expected.g, 1e-6) << row.nuance;
        EXPECT_NEAR(shaded.b, row.expected.b, 1e-6) << row.nuance;
    }
}

}  // namespace
}  // namespace quillora
