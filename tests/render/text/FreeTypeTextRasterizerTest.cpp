#include "render/text/FreeTypeTextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLPixelFormat.h"
#include "platform/gpu/ImageBuffer.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

// The box of pixels with any coverage, and the total coverage.
struct Ink {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    double coverage = 0;
    bool any() const { return right >= 0; }
};

Ink inkOf(const RasterImage& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t alpha = image.pixel(x, y)[3];
            if (alpha == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.coverage += alpha / 255.0;
        }
    return ink;
}

TextCanvas canvas(std::string text, bool multiline = true, RGBA color = {1, 1, 1, 1}) {
    return TextCanvas{std::move(text), "Helvetica", multiline, color};
}

class FreeTypeTextRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (rasterizer.fontFileFor("Helvetica").empty()) GTEST_SKIP() << "no font is installed";
    }
    FreeTypeTextRasterizer rasterizer;
};

TEST_F(FreeTypeTextRasterizerTest, TextIsCentredInsideTheMarginAndFillsIt) {
    auto image = rasterizer.rasterize(canvas("Hello"), 640, 360);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 360);
    Ink ink = inkOf(*image);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 38);
    EXPECT_LE(ink.right, 640 - 38);
    EXPECT_GE(ink.top, 38);
    EXPECT_LE(ink.bottom, 360 - 38);
    // Shrunk to fit: the text spans most of the width or most of the height.
    EXPECT_TRUE(ink.right - ink.left > 400 || ink.bottom - ink.top > 200);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 320, 24);
}

TEST_F(FreeTypeTextRasterizerTest, OneLineShrinksWhereSeveralLinesWrap) {
    const std::string sentence = "the quick brown fox jumps over the lazy dog again and again";
    Ink single = inkOf(*rasterizer.rasterize(canvas(sentence, false), 800, 800));
    Ink wrapped = inkOf(*rasterizer.rasterize(canvas(sentence, true), 800, 800));
    ASSERT_TRUE(single.any());
    ASSERT_TRUE(wrapped.any());
    EXPECT_LT(single.bottom - single.top, 120);
    EXPECT_GT(wrapped.bottom - wrapped.top, 300);
    EXPECT_GT(wrapped.coverage, single.coverage * 2);
}

TEST_F(FreeTypeTextRasterizerTest, ColourIsPremultipliedByCoverage) {
    auto image = rasterizer.rasterize(canvas("I", true, {1, 0, 0, 0.5f}), 200, 200);
    ASSERT_TRUE(image);
    uint8_t strongest = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint8_t* pixel = image->pixel(x, y);
            EXPECT_EQ(pixel[1], 0);
            EXPECT_EQ(pixel[2], 0);
            EXPECT_LE(pixel[0], pixel[3] + 1);
            strongest = std::max(strongest, pixel[3]);
        }
    EXPECT_NEAR(strongest, 128, 2);
}

TEST_F(FreeTypeTextRasterizerTest, EmptySizesGiveNoImageAndEmptyTextsATransparentOne) {
    EXPECT_FALSE(rasterizer.rasterize(canvas("Hello"), 0, 100));
    auto blank = rasterizer.rasterize(canvas(""), 120, 80);
    ASSERT_TRUE(blank);
    EXPECT_FALSE(inkOf(*blank).any());
    // Smaller than the margin: nothing fits, nothing is drawn.
    auto tiny = rasterizer.rasterize(canvas("Hello"), 60, 60);
    ASSERT_TRUE(tiny);
    EXPECT_FALSE(inkOf(*tiny).any());
    // An unknown font name falls back to a substitute.
    TextCanvas unknown = canvas("Hello");
    unknown.font = "No Such Font Anywhere";
    EXPECT_TRUE(inkOf(*rasterizer.rasterize(unknown, 300, 200)).any());
}

TEST_F(FreeTypeTextRasterizerTest, BuffersNeedThePoolAndHoldThePixelsUpsideDown) {
    QUILLORA_REQUIRE_GL();
    RasterImage image;
    image.width = 2;
    image.height = 2;
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::shared_ptr<gpu::BufferPool> previous = gpu::BufferPool::global();
    if (!previous) {
        EXPECT_EQ(rasterizer.makeBuffer(image), nullptr);
    }
    auto pool = previous ? previous : gpu::BufferPool::createGlobal(gpu::ContextFamily::root(), gpu::GLPixelFormat());
    auto buffer = rasterizer.makeBuffer(image);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->flipped());
    EXPECT_EQ(buffer->width(), 2);
    buffer->waitUntilReadable();
    // The top row of the image is GL row 0.
    EXPECT_EQ(buffer->texture().readPixels(), image.pixels);
}

}  // namespace
}  // namespace quillora
