#include "render/projection/MappedQuadPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "platform/gpu/Texture.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFSceneWrapper.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

using Copies = MappedQuad::RenderCopies;
using Window = MappedQuadPasses::FitWindow;
using Pixel = std::array<int, 4>;

Copies box(double x0, double x1, double y0, double y1) {
    Copies quad;
    quad.topLeft = {x0, y0};
    quad.topRight = {x1, y0};
    quad.bottomRight = {x1, y1};
    quad.bottomLeft = {x0, y1};
    return quad;
}

float input(const MappedQuadPasses::Inputs& inputs, const std::string& name) {
    for (const auto& [key, value] : inputs)
        if (key == name) return value;
    ADD_FAILURE() << "no input " << name;
    return 0;
}

TEST(MappedQuadPassesTest, FillWindowCropsToTheQuadsAspect) {
    struct Case {
        const char* name;
        Copies quad;
        double width, height;
        Window window;
    };
    const Case cases[] = {
        {"same aspect", box(0.25, 0.75, 0.25, 0.75), 1920, 1080, {0, 1, 0, 1}},
        {"square quad in 16:9", box(0.1, 0.55, 0.1, 0.9), 1600, 900, {0.21875, 0.78125, 0, 1}},
        {"wide quad in a square", box(0.25, 0.75, 0.5, 0.75), 1000, 1000, {0, 1, 0.25, 0.75}},
        {"all corners on one line", box(0.5, 0.5, 0.1, 0.9), 1920, 1080, {0, 1, 0, 1}},
        {"no output", box(0.1, 0.9, 0.1, 0.9), 0, 1080, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Window w = MappedQuadPasses::fillWindow(c.quad, c.width, c.height);
        EXPECT_NEAR(w.uMin, c.window.uMin, 1e-12) << c.name;
        EXPECT_NEAR(w.uMax, c.window.uMax, 1e-12) << c.name;
        EXPECT_NEAR(w.vMin, c.window.vMin, 1e-12) << c.name;
        EXPECT_NEAR(w.vMax, c.window.vMax, 1e-12) << c.name;
    }
}

TEST(MappedQuadPassesTest, TransformIsSkippedOnlyForAnUntransformedQuad) {
    Copies plain;
    EXPECT_FALSE(MappedQuadPasses::transformInputs(plain, 1920, 1080));
    Copies nanOffset;
    nanOffset.contentOffsetX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(MappedQuadPasses::transformInputs(nanOffset, 1920, 1080));

    Copies panned;
    panned.contentOffsetY = 0.1;
    auto inputs = MappedQuadPasses::transformInputs(panned, 1920, 1080);
    ASSERT_TRUE(inputs);
    EXPECT_FLOAT_EQ(input(*inputs, "fitU0"), 0);
    EXPECT_FLOAT_EQ(input(*inputs, "fitU1"), 1);
    EXPECT_FLOAT_EQ(input(*inputs, "fitV0"), 0.1f);
    EXPECT_FLOAT_EQ(input(*inputs, "fitV1"), 1.1f);
    EXPECT_FLOAT_EQ(input(*inputs, "mirrorH"), 0);
}

TEST(MappedQuadPassesTest, WarpAndSubtractInputs) {
    auto warp = MappedQuadPasses::warpInputs(Copies{});
    const std::pair<const char*, float> expected[] = {{"topLeftX", 0.1f},     {"topLeftY", 0.1f},
                                                      {"topRightX", -0.1f},   {"topRightY", 0.1f},
                                                      {"bottomRightX", -0.1f}, {"bottomRightY", -0.1f},
                                                      {"bottomLeftX", 0.1f},  {"bottomLeftY", -0.1f}};
    for (const auto& [name, value] : expected) EXPECT_NEAR(input(warp, name), value, 1e-6) << name;
    for (const auto& [name, value] : MappedQuadPasses::warpInputs(box(0, 1, 0, 1))) EXPECT_EQ(value, 0) << name;
    auto subtract = MappedQuadPasses::subtractInputs(box(0.2, 0.6, 0.3, 0.7));
    EXPECT_FLOAT_EQ(input(subtract, "trX"), 0.6f);
    EXPECT_FLOAT_EQ(input(subtract, "blY"), 0.7f);
}

class MappedQuadPassesGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundledShaders::setFolder(std::filesystem::path(QUILLORA_SOURCE_DIR) / "shaders");
        if (auto error = testing::makeHeadlessGLCurrent(); !error.empty()) GTEST_SKIP() << error;
        project_ = Project::create();
    }
    void TearDown() override {
        testing::settle();
        BundledShaders::setFolder(std::nullopt);
    }
    template <class Body>
    auto frame(Body body) {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        auto result = body();
        endRenderPass();
        return result;
    }
    // Left half red, right half blue.
    static MappedQuadPasses::Image halves() {
        auto texture = gpu::Texture::create(8, 8, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                size_t i = static_cast<size_t>((y * 8 + x) * 4);
                pixels[i] = x < 4 ? 255 : 0;
                pixels[i + 2] = x < 4 ? 0 : 255;
                pixels[i + 3] = 255;
            }
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    static Pixel pixel(const gpu::ImageBuffer& buffer, int x, int y) {
        auto data = buffer.texture().readPixels();
        size_t i = static_cast<size_t>((y * buffer.width() + x) * 4);
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    std::shared_ptr<Project> project_;
    MappedQuadPasses passes_;
};

TEST_F(MappedQuadPassesGLTest, TransformMirrorsAndIsNotMadeWhenUnneeded) {
    auto image = halves();
    Copies plain;
    auto same = frame([&] { return passes_.renderTransform(plain, image, *project_, {8, 8}); });
    EXPECT_EQ(same, image);
    EXPECT_FALSE(passes_.hasTransformScene());

    Copies mirrored;
    mirrored.mirrorH = true;
    auto out = frame([&] { return passes_.renderTransform(mirrored, image, *project_, {8, 8}); });
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 1, 4), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*out, 6, 4), (Pixel{255, 0, 0, 255}));
}

TEST_F(MappedQuadPassesGLTest, SubtractClearsTheOtherQuadOnly) {
    auto image = halves();
    auto out = frame([&] { return passes_.renderSubtract(box(0, 0.5, 0, 1), image, *project_, {8, 8}); });
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 1, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*out, 6, 4), (Pixel{0, 0, 255, 255}));
}

TEST_F(MappedQuadPassesGLTest, WarpPlacesTheImageInTheQuad) {
    auto image = halves();
    auto out = frame([&] { return passes_.renderWarp(box(0.5, 1, 0, 1), image, *project_, {8, 8}); });
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 1, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*out, 4, 4)[0], 255);
    EXPECT_EQ(pixel(*out, 7, 4)[2], 255);
}

TEST_F(MappedQuadPassesGLTest, MasksCutTheImageOut) {
    auto image = halves();
    Copies plain;
    EXPECT_EQ(frame([&] { return passes_.renderMask(plain, image, *project_, {8, 8}); }), image);
    Copies masked;
    MaskShape left;
    left.points = {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}};
    masked.masks = {left};
    auto out = frame([&] { return passes_.renderMask(masked, image, *project_, {8, 8}); });
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 1, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*out, 6, 4), (Pixel{0, 0, 255, 255}));
    masked.masks[0].points = {{0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}};
    auto moved = frame([&] { return passes_.renderMask(masked, image, *project_, {8, 8}); });
    ASSERT_TRUE(moved);
    EXPECT_EQ(pixel(*moved, 1, 4), (Pixel{255, 0, 0, 255})) << "a changed mask is drawn again";
    EXPECT_EQ(pixel(*moved, 6, 4), (Pixel{0, 0, 0, 0}));
}

}  // namespace
}  // namespace quillora
