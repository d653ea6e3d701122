#include "model/projection/MaskShapeCanvas.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

using Kind = MaskShape::Kind;

MaskShape shape(Kind kind, std::vector<NormalizedPoint> points) {
    MaskShape value;
    value.kind = kind;
    value.points = std::move(points);
    return value;
}

int at(const MaskShapeCanvas& canvas, const std::vector<std::uint8_t>& image, int x, int y) {
    return image[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

TEST(MaskShapeCanvasTest, EmptyCanvasesArePlain) {
    for (bool inverted : {false, true}) {
        MaskShapeCanvas canvas{{shape(Kind::polygon, {{0.5, 0.5}}), shape(Kind::ellipse, {{0.5, 0.5}})}, inverted, 8, 4};
        auto image = canvas.draw();
        ASSERT_EQ(image.size(), 32u);
        for (auto value : image) EXPECT_EQ(value, inverted ? 255 : 0);
    }
    EXPECT_TRUE((MaskShapeCanvas{{}, false, 0, 10}.draw().empty()));
}

TEST(MaskShapeCanvasTest, AnEllipseIsACircleInPixels) {
    MaskShapeCanvas canvas{{shape(Kind::ellipse, {{0.5, 0.5}, {0.6, 0.5}})}, false, 1000, 500};
    auto image = canvas.draw();
    EXPECT_EQ(at(canvas, image, 500, 250), 255);
    EXPECT_EQ(at(canvas, image, 598, 250), 255);
    EXPECT_EQ(at(canvas, image, 602, 250), 0);
    EXPECT_EQ(at(canvas, image, 500, 348), 255) << "radius 100 pixels down too, not 0.1 of the height";
    EXPECT_EQ(at(canvas, image, 500, 352), 0);
}

TEST(MaskShapeCanvasTest, OverlappingPolygonsFillTheirUnion) {
    std::vector<MaskShape> shapes = {shape(Kind::polygon, {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}}),
                                     shape(Kind::polygon, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}),
                                     shape(Kind::polygon, {{0.9, 0.9}, {1, 1}})};
    for (bool inverted : {false, true}) {
        MaskShapeCanvas canvas{shapes, inverted, 16, 16};
        auto image = canvas.draw();
        const int inside = inverted ? 0 : 255, outside = inverted ? 255 : 0;
        EXPECT_EQ(at(canvas, image, 2, 2), inside);
        EXPECT_EQ(at(canvas, image, 6, 6), inside);
        EXPECT_EQ(at(canvas, image, 10, 10), inside);
        EXPECT_EQ(at(canvas, image, 14, 2), outside);
        EXPECT_EQ(at(canvas, image, 15, 15), outside) << "a two-point polygon fills nothing";
    }
}

TEST(MaskShapeCanvasTest, EdgesAreAntialiased) {
    MaskShapeCanvas canvas{{shape(Kind::polygon, {{0, 0}, {0.5625, 0}, {0.5625, 1}, {0, 1}})}, false, 8, 1};
    auto image = canvas.draw();
    EXPECT_EQ(image[3], 255);
    EXPECT_NEAR(image[4], 128, 1);
    EXPECT_EQ(image[5], 0);
}

}  // namespace
}  // namespace quillora
