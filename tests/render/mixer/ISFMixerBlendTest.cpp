#include "render/mixer/ISFMixerBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFGLScene.h"
#include "render/kit/ISFRenderKit.h"
#include "render/isf/BundledShaders.h"
#include "render/mixer/BlendShaderFiles.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using BlendMode = ISFMixer::BlendMode;
using Image = std::shared_ptr<gpu::ImageBuffer>;
using Colour = std::array<double, 4>;

const std::filesystem::path kShaderFolder = std::filesystem::path(QUILLORA_SOURCE_DIR) / "shaders";

class ISFMixerBlendTest : public testing::HeadlessGL {
protected:
    void SetUp() override {
        HeadlessGL::SetUp();
        BundledShaders::setFolder(kShaderFolder);
    }
    void TearDown() override { BundledShaders::setFolder(std::nullopt); }

    // Colours are 0…1; y counts from the bottom.
    static Image image(int width, int height, const std::function<Colour(int, int)>& colour) {
        auto texture = gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8);
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 4));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Colour c = colour(x, y);
                for (size_t channel = 0; channel < 4; ++channel)
                    pixels[static_cast<size_t>((y * width + x) * 4) + channel] =
                        static_cast<std::uint8_t>(std::lround(c[channel] * 255.0));
            }
        texture->upload(std::span<const std::uint8_t>(pixels));
        return gpu::ImageBuffer::make(std::move(*texture));
    }
    static Image solid(Colour c, int size = 8) {
        return image(size, size, [c](int, int) { return c; });
    }
    static Colour at(const gpu::ImageBuffer& buffer, int x, int y) {
        auto data = buffer.texture().readFloats();
        size_t i = static_cast<size_t>((y * buffer.width() + x) * 4);
        return {data[i], data[i + 1], data[i + 2], data[i + 3]};
    }
    static RenderSize sized(int width, int height) {
        RenderSize size;
        size.setCustomSize(width, height);
        return size;
    }
    static std::shared_ptr<ISFMixer> mixer(BlendMode mode, bool blackOut, float wet) {
        auto made = ISFMixer::create(mode, blackOut);
        made->dryWet()->applyValue(wet);
        return made;
    }
    static Image blend(ISFMixer& mixer, const Image& bottom, const Image& top, int width = 8, int height = 8,
                       bool alphaMix = false, const Project* project = nullptr) {
        return ISFMixerBlend::blend(mixer, project, bottom, top, nullptr, sized(width, height), false, alphaMix);
    }
};

#define EXPECT_COLOUR_NEAR(actual, expected, label)                                                   \
    for (size_t channel = 0; channel < 4; ++channel)                                                \
        EXPECT_NEAR((actual)[channel], (expected)[channel], 2.5 / 255.0) << (label) << " channel " << channel;

TEST_F(ISFMixerBlendTest, EveryModeCompilesFromTheOneBlendFile) {
    for (size_t index = 0; index < ISFMixer::blendModeCount; ++index) {
        auto mode = static_cast<BlendMode>(index);
        auto scene = ISFMixerBlend::makeBlendScene(mode, ISFRenderKit::sharedContext());
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->programReady()) << ISFMixer::rawValue(mode);
        for (const char* input : {"inputImage", "topImage", "dryWet", "alphaFloor"})
            EXPECT_NE(scene->attribForInputKey(input), nullptr) << ISFMixer::rawValue(mode) << " " << input;
    }
    // Depth is the plain black-out mix; a black-out variant is its mode with one more define.
    EXPECT_EQ(BlendShaderFiles::source(BlendMode::depth), BlendShaderFiles::source(BlendMode::mixBO));
    auto multiply = BlendShaderFiles::source(BlendMode::multiply);
    auto multiplyBO = BlendShaderFiles::source(BlendMode::multiplyBO);
    ASSERT_TRUE(multiply && multiplyBO);
    EXPECT_NE(multiply->find("#define BLEND_MODE_multiply\n"), std::string::npos);
    EXPECT_EQ(multiply->find("#define BLEND_BLACK_OUT"), std::string::npos);
    EXPECT_NE(multiplyBO->find("#define BLEND_MODE_multiply\n#define BLEND_BLACK_OUT\n"), std::string::npos);

    BundledShaders::setFolder("/nonexistent/quillora-shaders");
    EXPECT_EQ(BlendShaderFiles::source(BlendMode::mix), std::nullopt);
}

// The base image b and the top image t are solid; each row gives what the mode makes of them.
TEST_F(ISFMixerBlendTest, PixelModesFollowTheirFormulas) {
    const Colour b{0.2, 0.4, 0.6, 1.0};
    const Colour t{0.8, 0.5, 0.3, 1.0};
    auto channel = [](const std::function<double(double, double)>& f) {
        return [f](const Colour& b, const Colour& t) { return Colour{f(b[0], t[0]), f(b[1], t[1]), f(b[2], t[2]), 1.0}; };
    };
    auto lum = [](const Colour& c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; };
    struct Row {
        BlendMode mode;
        std::function<Colour(const Colour&, const Colour&)> formula;
    };
    const std::vector<Row> rows{
        {BlendMode::max, channel([](double b, double t) { return std::max(b, t); })},
        {BlendMode::mix, channel([](double, double t) { return t; })},
        {BlendMode::darken, channel([](double b, double t) { return std::min(b, t); })},
        {BlendMode::lighten, channel([](double b, double t) { return std::max(b, t); })},
        {BlendMode::multiply, channel([](double b, double t) { return b * t; })},
        {BlendMode::screen, channel([](double b, double t) { return 1 - (1 - b) * (1 - t); })},
        {BlendMode::add, channel([](double b, double t) { return std::min(b + t, 1.0); })},
        {BlendMode::subtract, channel([](double b, double t) { return std::max(b - t, 0.0); })},
        {BlendMode::diff, channel([](double b, double t) { return std::abs(b - t); })},
        {BlendMode::exclusion, channel([](double b, double t) { return b + t - 2 * b * t; })},
        {BlendMode::burn, channel([](double b, double t) { return std::max(b + t - 1, 0.0); })},
        {BlendMode::overlay,
         channel([](double b, double t) { return b <= 0.5 ? 2 * b * t : 1 - 2 * (1 - b) * (1 - t); })},
        {BlendMode::hardLight,
         channel([](double b, double t) { return t <= 0.5 ? 2 * b * t : 1 - 2 * (1 - b) * (1 - t); })},
        {BlendMode::softLight, channel([](double b, double t) {
             if (t <= 0.5) return b - (1 - 2 * t) * b * (1 - b);
             double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
             return b + (2 * t - 1) * (d - b);
         })},
        {BlendMode::colorDodge, channel([](double b, double t) { return std::min(1.0, b / (1 - t)); })},
        {BlendMode::colorBurn, channel([](double b, double t) { return 1 - std::min(1.0, (1 - b) / t); })},
        {BlendMode::linearLight, channel([](double b, double t) { return std::clamp(b + 2 * t - 1, 0.0, 1.0); })},
        {BlendMode::pinLight,
         channel([](double b, double t) { return t < 0.5 ? std::min(b, 2 * t) : std::max(b, 2 * t - 1); })},
        {BlendMode::divide, channel([](double b, double t) { return std::min(b / t, 1.0); })},
        {BlendMode::darkerColor, [lum](const Colour& b, const Colour& t) { return lum(t) < lum(b) ? t : b; }},
        // Luminosity keeps the base's hue and saturation: every channel moves by the same step.
        {BlendMode::luminosity,
         [lum](const Colour& b, const Colour& t) {
             double d = lum(t) - lum(b);
             return Colour{b[0] + d, b[1] + d, b[2] + d, 1.0};
         }},
        {BlendMode::color,
         [lum](const Colour& b, const Colour& t) {
             double d = lum(b) - lum(t);
             return Colour{t[0] + d, t[1] + d, t[2] + d, 1.0};
         }},
    };
    for (const Row& row : rows) {
        Colour full = row.formula(b, t);
        Colour half{(b[0] + full[0]) / 2, (b[1] + full[1]) / 2, (b[2] + full[2]) / 2, 1.0};
        auto wet = mixer(row.mode, false, 1.0f);
        auto result = blend(*wet, solid(b), solid(t));
        ASSERT_TRUE(result) << ISFMixer::rawValue(row.mode);
        EXPECT_COLOUR_NEAR(at(*result, 3, 3), full, ISFMixer::rawValue(row.mode));

        auto halfWet = mixer(row.mode, false, 0.5f);
        EXPECT_COLOUR_NEAR(at(*blend(*halfWet, solid(b), solid(t)), 3, 3), half, ISFMixer::rawValue(row.mode));
        auto dry = mixer(row.mode, false, 0.0f);
        EXPECT_COLOUR_NEAR(at(*blend(*dry, solid(b), solid(t)), 3, 3), b, ISFMixer::rawValue(row.mode));

        // The black-out variant passes through the full blend at half amount and ends on the top.
        auto blackOut = mixer(row.mode, true, 0.5f);
        ASSERT_EQ(blackOut->activeBlendMode(), ISFMixer::blackOutVariant(row.mode));
        Colour expected = row.mode == BlendMode::mix ? half : full;
        EXPECT_COLOUR_NEAR(at(*blend(*blackOut, solid(b), solid(t)), 3, 3), expected,
                           ISFMixer::rawValue(blackOut->activeBlendMode()));
        // At three quarters: a quarter of the way back from the blend to the base-to-top crossfade.
        blackOut->dryWet()->applyValue(0.75f);
        Colour late{};
        for (size_t c = 0; c < 4; ++c) {
            double crossfade = b[c] + (t[c] - b[c]) * 0.75;
            late[c] = row.mode == BlendMode::mix ? crossfade : crossfade + (full[c] - crossfade) * 0.75;
        }
        EXPECT_COLOUR_NEAR(at(*blend(*blackOut, solid(b), solid(t)), 3, 3), late,
                           ISFMixer::rawValue(blackOut->activeBlendMode()));
    }
}

// Every mode starts from the base at no amount; a mode that is skipped at full amount must
// already show the top alone just below the threshold, or the picture would jump there.
TEST_F(ISFMixerBlendTest, EveryModeStartsOnTheBaseAndSkippedModesMeetTheTop) {
    Colour b{0.2, 0.4, 0.6, 1.0};
    Colour t{0.8, 0.5, 0.3, 1.0};
    for (size_t index = 0; index < ISFMixer::blendModeCount; ++index) {
        auto mode = static_cast<BlendMode>(index);
        bool blackOut = ISFMixer::canonical(mode) != mode;
        auto m = mixer(mode, blackOut, 0.0f);
        ASSERT_EQ(m->activeBlendMode(), mode);
        Image dry = blend(*m, solid(b), solid(t));
        ASSERT_TRUE(dry) << ISFMixer::rawValue(mode);
        EXPECT_COLOUR_NEAR(at(*dry, 3, 3), b, ISFMixer::rawValue(mode));
        if (ISFMixerBlend::needsBottom(mode)) continue;
        m->dryWet()->applyValue(0.9989f);
        Image nearlyFull = blend(*m, solid(b), solid(t));
        ASSERT_TRUE(nearlyFull) << ISFMixer::rawValue(mode);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{7, 7}, std::pair{0, 7}})
            EXPECT_COLOUR_NEAR(at(*nearlyFull, x, y), t, ISFMixer::rawValue(mode));
    }
}

TEST_F(ISFMixerBlendTest, SkipsOnlyWhenTheTopAloneIsTheResult) {
    Image bottom = solid({0.2, 0.4, 0.6, 1.0});
    Image top = solid({0.8, 0.5, 0.3, 1.0});
    struct Row {
        BlendMode mode;
        bool blackOut;
        float wet;
        bool skipped;
    };
    for (const Row& row : {Row{BlendMode::multiply, false, 1.0f, false}, Row{BlendMode::slideLeft, false, 1.0f, true},
                           Row{BlendMode::max, true, 1.0f, true}, Row{BlendMode::slideLeft, false, 0.9989f, false},
                           Row{BlendMode::slideLeft, false, 0.999f, true}, Row{BlendMode::mix, true, 0.5f, false},
                           Row{BlendMode::depth, false, 1.0f, false}}) {
        auto m = mixer(row.mode, row.blackOut, row.wet);
        Image result = blend(*m, bottom, top);
        ASSERT_TRUE(result);
        EXPECT_EQ(result == top, row.skipped) << ISFMixer::rawValue(m->activeBlendMode()) << " at " << row.wet;
    }

    // Source alpha never skips, and an alpha-preserving mix never does either.
    auto withAlpha = mixer(BlendMode::slideLeft, false, 1.0f);
    withAlpha->useSourceAlpha()->setIsOn(true);
    testing::waitForRenderWrites();
    EXPECT_NE(blend(*withAlpha, bottom, top), top);
    auto alphaMix = mixer(BlendMode::slideLeft, false, 1.0f);
    EXPECT_NE(blend(*alphaMix, bottom, top, 8, 8, true), top);
}

TEST_F(ISFMixerBlendTest, SourceAlphaLetsTheBaseThroughTransparentTop) {
    Colour base{0.2, 0.4, 0.6, 1.0};
    Image bottom = solid(base);
    Image clear = solid({0.8, 0.5, 0.3, 0.0});

    auto opaque = mixer(BlendMode::mix, false, 1.0f);
    EXPECT_COLOUR_NEAR(at(*blend(*opaque, bottom, clear), 1, 1), (Colour{0.8, 0.5, 0.3, 1.0}), "alpha floor 1");

    auto honoured = mixer(BlendMode::mix, false, 1.0f);
    honoured->useSourceAlpha()->setIsOn(true);
    testing::waitForRenderWrites();
    EXPECT_COLOUR_NEAR(at(*blend(*honoured, bottom, clear), 1, 1), base, "source alpha");

    // Depth always honours the top's alpha.
    auto depth = mixer(BlendMode::depth, false, 1.0f);
    EXPECT_COLOUR_NEAR(at(*blend(*depth, bottom, clear), 1, 1), base, "depth");

    // The alpha-preserving mix uses the plain mix, whatever the mode.
    auto multiply = mixer(BlendMode::multiply, false, 1.0f);
    EXPECT_COLOUR_NEAR(at(*blend(*multiply, bottom, clear, 8, 8, true), 1, 1), base, "alpha mix");
    EXPECT_COLOUR_NEAR(at(*blend(*multiply, bottom, solid({0.8, 0.5, 0.3, 1.0}), 8, 8, true), 1, 1),
                       (Colour{0.8, 0.5, 0.3, 1.0}), "alpha mix, opaque top");
}

TEST_F(ISFMixerBlendTest, RescalesATopOfAnotherSizeAndReportsEachNewSizeOnce) {
    // Left half red, right half green.
    Image small = image(4, 4, [](int x, int) { return x < 2 ? Colour{1, 0, 0, 1} : Colour{0, 1, 0, 1}; });
    Image bottom = solid({0, 0, 1, 1}, 32);
    auto m = mixer(BlendMode::slideLeft, false, 1.0f);
    testing::LogCapture log;
    Image result = blend(*m, bottom, small, 32, 32);
    ASSERT_TRUE(result);
    ASSERT_NE(result, small);
    EXPECT_EQ(result->width(), 32);
    EXPECT_EQ(result->height(), 32);
    EXPECT_COLOUR_NEAR(at(*result, 4, 16), (Colour{1, 0, 0, 1}), "left");
    EXPECT_COLOUR_NEAR(at(*result, 28, 16), (Colour{0, 1, 0, 1}), "right");

    blend(*m, bottom, small, 32, 32);
    blend(*m, bottom, solid({1, 1, 1, 1}, 32), 32, 32);  // equal sizes leave the last size alone
    blend(*m, bottom, small, 32, 32);
    blend(*m, bottom, solid({1, 1, 1, 1}, 16), 32, 32);
    auto lines = log.linesStartingWith("[BLEND-DEBUG-SIZE]");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[BLEND-DEBUG-SIZE] top=4x4 render=32x32 — blending to rescale");
    EXPECT_EQ(lines[1], "[BLEND-DEBUG-SIZE] top=16x16 render=32x32 — blending to rescale");
}

TEST_F(ISFMixerBlendTest, TransitionsAndMissingImages) {
    Colour base{0.2, 0.4, 0.6, 1.0};
    Colour topColour{0.8, 0.5, 0.3, 1.0};
    auto left = mixer(BlendMode::left, false, 0.5f);
    Image wiped = blend(*left, solid(base), solid(topColour));
    EXPECT_COLOUR_NEAR(at(*wiped, 1, 4), topColour, "left half");
    EXPECT_COLOUR_NEAR(at(*wiped, 6, 4), base, "right half");

    // A missing base blends as transparent black.
    auto half = mixer(BlendMode::mix, false, 0.5f);
    EXPECT_COLOUR_NEAR(at(*blend(*half, nullptr, solid(topColour)), 1, 1), (Colour{0.4, 0.25, 0.15, 0.5}),
                       "no base");
    EXPECT_EQ(blend(*half, solid(base), nullptr), nullptr);
}

TEST_F(ISFMixerBlendTest, UnusableRenderSizesRenderOnePixel) {
    auto m = mixer(BlendMode::multiply, false, 1.0f);
    for (double side : {std::nan(""), -5.0, 0.0, std::numeric_limits<double>::infinity()}) {
        RenderSize size;
        size.setCustomSize(side, side);
        Image result = ISFMixerBlend::blend(*m, nullptr, solid({1, 1, 1, 1}), solid({1, 1, 1, 1}), nullptr, size, false, false);
        ASSERT_TRUE(result) << side;
        EXPECT_EQ(result->width(), 1) << side;
        EXPECT_EQ(result->height(), 1) << side;
    }
}

TEST_F(ISFMixerBlendTest, SceneFollowsTheRenderedModeAndIsReleased) {
    Colour b{0.2, 0.4, 0.6, 1.0};
    Colour t{0.8, 0.5, 0.3, 1.0};
    auto m = mixer(BlendMode::multiply, false, 1.0f);
    blend(*m, solid(b), solid(t));
    ASSERT_TRUE(m->blendState());
    EXPECT_EQ(m->blendState()->compiledBlendMode, BlendMode::multiply);
    isf::ISFGLScene* first = m->blendState()->isfScene.get();
    blend(*m, solid(b), solid(t));
    EXPECT_EQ(m->blendState()->isfScene.get(), first);  // no rebuild per frame

    m->blendMode = BlendMode::screen;
    m->refreshActiveBlendMode();
    Image screened = blend(*m, solid(b), solid(t));
    EXPECT_EQ(m->blendState()->compiledBlendMode, BlendMode::screen);
    EXPECT_COLOUR_NEAR(at(*screened, 1, 1), (Colour{0.84, 0.7, 0.72, 1.0}), "screen");

    {
        // A frame in progress keeps its scene; the release lands between frames.
        testing::HeldFrame frame;
        m->releaseGPUResources();
        EXPECT_TRUE(m->blendState());
    }
    testing::waitForRenderWrites();
    EXPECT_FALSE(m->blendState());
    ASSERT_TRUE(blend(*m, solid(b), solid(t)));
    EXPECT_EQ(m->blendState()->compiledBlendMode, BlendMode::screen);
}

TEST_F(ISFMixerBlendTest, OutputFormatFollowsHDR) {
    auto project = Project::create();
    auto m = mixer(BlendMode::multiply, false, 1.0f);
    Image bottom = solid({0.2, 0.4, 0.6, 1.0});
    Image top = solid({0.8, 0.5, 0.3, 1.0});
    EXPECT_EQ(blend(*m, bottom, top, 8, 8, false, project.get())->pixelFormat(), gpu::PixelFormat::RGBA8);
    project->cachedHDREnabled = true;
    EXPECT_EQ(blend(*m, bottom, top, 8, 8, false, project.get())->pixelFormat(), gpu::PixelFormat::RGBA16F);
    project->cachedHDREnabled = false;
    Image plain = ISFMixerBlend::blend(*m, project.get(), bottom, top, nullptr, sized(8, 8), true, false);
    EXPECT_EQ(plain->pixelFormat(), gpu::PixelFormat::BGRA8);
}

}  // namespace
}  // namespace quillora
