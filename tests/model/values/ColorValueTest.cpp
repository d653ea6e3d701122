#include "model/values/ColorValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

void expectRGB(const RGB& actual, float r, float g, float b) {
    EXPECT_FLOAT_EQ(actual.r, r);
    EXPECT_FLOAT_EQ(actual.g, g);
    EXPECT_FLOAT_EQ(actual.b, b);
}

TEST(ColorValueTest, RGBToHSVFollowsTheBranchOrder) {
    struct Case {
        float r, g, b;
        HSV expected;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0}},
        {0.5f, 0.5f, 0.5f, {0, 0, 0.5f}},
        {1, 0.5f, 0, {1.0f / 12, 1, 1}},
        {0, 1, 1, {0.5f, 1, 1}},       // green wins the tie with blue
        {1, 0, 1, {5.0f / 6, 1, 1}},   // red, with 6 added
        {0, 0, 1, {4.0f / 6, 1, 1}},
    };
    for (const Case& c : cases) {
        HSV hsv = ColorValue::rgbToHsv(c.r, c.g, c.b);
        EXPECT_FLOAT_EQ(hsv.h, c.expected.h) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(hsv.s, c.expected.s);
        EXPECT_FLOAT_EQ(hsv.v, c.expected.v);
    }
}

TEST(ColorValueTest, HSVToRGBWrapsTheHue) {
    expectRGB(ColorValue::hsvToRgb(0.7f, 0, 0.3f), 0.3f, 0.3f, 0.3f);
    expectRGB(ColorValue::hsvToRgb(0.5f, 0.5f, 0.5f), 0.25f, 0.5f, 0.5f);
    expectRGB(ColorValue::hsvToRgb(1, 1, 1), 1, 0, 0);
    expectRGB(ColorValue::hsvToRgb(0, 1, 1), 1, 0, 0);
    expectRGB(ColorValue::hsvToRgb(-1.0f / 6, 1, 1), 1, 0, 1);  // sector 5 from below
    expectRGB(ColorValue::hsvToRgb(1.0f / 3, 1, 1), 0, 1, 0);
    for (float hue : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        RGB rgb = ColorValue::hsvToRgb(hue, 1, 1);
        EXPECT_TRUE(std::isfinite(rgb.r) && std::isfinite(rgb.g) && std::isfinite(rgb.b)) << hue;
    }
}

class ColorValueFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        MainQueue::drain();
        settle();
    }
    bool frame(ColorValue& color) {
        ++project->renderFrame;
        bool changed = false;
        runFrame([&] { changed = color.updateForFrame(nullptr, project.get(), nullptr); });
        return changed;
    }
    std::shared_ptr<Project> project = Project::create();
};

TEST_F(ColorValueFrameTest, TheFirstFrameDerivesTheColourAndReportsIt) {
    auto color = ColorValue::create();
    EXPECT_TRUE(frame(*color));
    expectRGB(color->cachedRGB(), 0.25f, 0.5f, 0.5f);
    expectRGB(color->cachedISFRGB(), 0.25f, 0.5f, 0.5f);
    EXPECT_EQ(color->cachedNSColor(), (RGBA{0.25f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(frame(*color));  // steady and unmapped
}

TEST_F(ColorValueFrameTest, TheHDRMultiplierAppliesOnlyWhenTheProjectRendersHDR) {
    auto color = ColorValue::create(0.5f, 0.25f, 0.125f);
    frame(*color);
    expectRGB(color->cachedISFRGB(), 0.5f, 0.25f, 0.125f);

    project->cachedHDREnabled = true;
    struct Case {
        float intensity;
        std::optional<float> step;
        float multiplier;
    };
    for (const Case& c : {Case{0, std::nullopt, 1}, Case{1, std::nullopt, 4}, Case{0.5f, 1.0f, 3},
                          Case{0.5f, std::nullopt, 2.5f}}) {
        color->intensity()->step = c.step;
        color->intensity()->setValue(c.intensity);
        settle();
        EXPECT_TRUE(frame(*color));
        expectRGB(color->cachedISFRGB(), 0.5f * c.multiplier, 0.25f * c.multiplier, 0.125f * c.multiplier);
        expectRGB(color->cachedRGB(), 0.5f, 0.25f, 0.125f);
    }
}

TEST_F(ColorValueFrameTest, AMappedComponentMakesEveryFrameAChange) {
    auto color = ColorValue::create();
    color->s()->setMap(ParameterSourceData(ParameterSource::time, 0));
    settle();
    project->time().time = 0.5f;
    frame(*color);
    EXPECT_TRUE(frame(*color));
    EXPECT_TRUE(frame(*color));
}

TEST_F(ColorValueFrameTest, SetRGBRendersTheNewColourInTheNextFrame) {
    auto color = ColorValue::create();
    frame(*color);
    frame(*color);
    color->setRGB(1, 0, 0);
    settle();
    EXPECT_TRUE(frame(*color));
    expectRGB(color->cachedISFRGB(), 1, 0, 0);
    EXPECT_EQ(color->cachedValues(), (HSV{0.5f, 0.5f, 0.5f}));  // the components caught up only now
    frame(*color);
    expectRGB(color->cachedRGB(), 1, 0, 0);
    EXPECT_EQ(color->cachedValues(), (HSV{0, 1, 1}));
    EXPECT_EQ(color->color.get(), (RGBA{1, 0, 0, 1}));
}

TEST(ColorValueTest, TheSwatchIsFilledInByTheStartUpJobAndKeepsHandColoursWhileMapped) {
    auto color = ColorValue::create(0, 0, 1);
    EXPECT_EQ(color->color.get(), (RGBA{0, 0, 0, 1}));
    MainQueue::drain();
    EXPECT_EQ(color->color.get(), (RGBA{0, 0, 1, 1}));

    color->h()->setMap(ParameterSourceData(ParameterSource::time, 0));
    color->setRGB(0, 1, 0);
    MainQueue::drain();
    EXPECT_EQ(color->color.get(), (RGBA{0, 0, 1, 1}));
    settle();
}

TEST(ColorValueTest, ComponentMirrorsRefreshTheSwatch) {
    auto color = ColorValue::create();
    MainQueue::drain();
    color->v()->manValRender().addObserver();
    color->v()->setValue(1.0f);
    settle();
    MainQueue::drain();
    EXPECT_EQ(color->color.get(), (RGBA{0.5f, 1, 1, 1}));
    color->v()->manValRender().removeObserver();
    settle();
}

TEST(ColorValueTest, StoredFormRequiresTheComponentsAndFixesTheIntensityRange) {
    auto original = ColorValue::create(1, 0.5f, 0);
    original->intensity()->isfScaling = ISFParamScale{0, 9};
    nlohmann::json stored = encodeToJSON(*original);
    ASSERT_TRUE(stored.contains("intensity"));
    auto read = decodeFromJSON<std::shared_ptr<ColorValue>>(stored);
    EXPECT_FLOAT_EQ(read->h()->inputValue(), 1.0f / 12);
    EXPECT_EQ(read->intensity()->isfScaling, (ISFParamScale{1, 4}));

    stored.erase("intensity");
    auto withoutIntensity = decodeFromJSON<std::shared_ptr<ColorValue>>(stored);
    EXPECT_FLOAT_EQ(withoutIntensity->intensity()->inputValue(), 0);
    EXPECT_EQ(withoutIntensity->intensity()->isfScaling, (ISFParamScale{1, 4}));

    stored.erase("s");
    try {
        decodeFromJSON<std::shared_ptr<ColorValue>>(stored);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    }
    MainQueue::drain();
}

}  // namespace
}  // namespace quillora
