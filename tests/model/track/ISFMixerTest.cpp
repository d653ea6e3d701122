#include "model/track/ISFMixer.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/parameters/ParameterSourceData.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using BlendMode = ISFMixer::BlendMode;

TEST(ISFMixerTest, BlendModeVocabulary) {
    EXPECT_EQ(ISFMixer::rawValue(BlendMode::subBO), "subBO");
    EXPECT_EQ(ISFMixer::canonical(BlendMode::subBO), BlendMode::subtract);
    EXPECT_EQ(ISFMixer::displayName(BlendMode::mixBO), "Mix");
    EXPECT_EQ(ISFMixer::blackOutVariant(BlendMode::depth), BlendMode::depth);
    EXPECT_EQ(ISFMixer::menuModes().size(), 43u);
    ASSERT_EQ(ISFMixer::selectableBlendModes().size(), 43u);
    EXPECT_EQ(ISFMixer::selectableBlendModes().front(), BlendMode::mixBO);
    for (size_t index = 0; index < ISFMixer::blendModeCount; ++index) {
        auto mode = static_cast<BlendMode>(index);
        EXPECT_EQ(ISFMixer::blendModeFromRawValue(ISFMixer::rawValue(mode)), mode);
    }
    EXPECT_EQ(ISFMixer::blendModeFromRawValue("Multiply"), std::nullopt);

    struct Row {
        const char* text;
        std::optional<BlendMode> mode;
    };
    for (const Row& row : {Row{"Linear Burn", BlendMode::burn}, Row{"burn", BlendMode::burn},
                           Row{"LINEAR BURN", BlendMode::burn}, Row{"Saturation", BlendMode::saturationBlend},
                           Row{"saturationblend", BlendMode::saturationBlend}, Row{"subBO", BlendMode::subtract},
                           Row{"depth", std::nullopt}, Row{"Depth", std::nullopt}, Row{"nothing", std::nullopt}})
        EXPECT_EQ(ISFMixer::fromName(row.text), row.mode) << row.text;
}

TEST(ISFMixerTest, BlackOutMovesTheModeToItsVariant) {
    auto mixer = ISFMixer::create(BlendMode::multiply, false);
    mixer->setBlackOut(true);
    EXPECT_EQ(mixer->blendMode.get(), BlendMode::multiplyBO);
    EXPECT_EQ(mixer->activeBlendMode(), BlendMode::multiplyBO);
    mixer->setBlackOut(false);
    EXPECT_EQ(mixer->blendMode.get(), BlendMode::multiply);
    EXPECT_EQ(mixer->activeBlendMode(), BlendMode::multiply);

    auto depth = ISFMixer::create(BlendMode::depth, false);
    depth->setBlackOut(true);
    EXPECT_EQ(depth->blendMode.get(), BlendMode::depth);
    EXPECT_EQ(depth->activeBlendMode(), BlendMode::depth);

    auto track = ISFMixer::create(BlendMode::max, false, ParameterSource::fader);
    ASSERT_TRUE(track->dryWet()->map().has_value());
    EXPECT_EQ(track->dryWet()->map()->source, ParameterSource::fader);
    EXPECT_FALSE(ISFMixer::create(BlendMode::max, true)->dryWet()->map().has_value());
    testing::settle();
}

TEST(ISFMixerTest, RestoredBlendStateRendersWhatItRestores) {
    struct Row {
        BlendMode start;
        bool startOn;
        const char* text;
        std::optional<bool> switchValue;
        BlendMode blendMode;
        BlendMode rendered;
    };
    for (const Row& row : {
             Row{BlendMode::multiply, false, "multiply", true, BlendMode::multiply, BlendMode::multiplyBO},
             Row{BlendMode::multiply, true, "multiply", false, BlendMode::multiply, BlendMode::multiply},
             Row{BlendMode::multiply, false, "screenBO", std::nullopt, BlendMode::screenBO, BlendMode::screen},
             Row{BlendMode::multiply, false, "screen", true, BlendMode::screen, BlendMode::screenBO},
             Row{BlendMode::multiply, false, "Screen", true, BlendMode::multiply, BlendMode::multiply},
         }) {
        auto mixer = ISFMixer::create(row.start, row.startOn);
        mixer->applyBlendState(row.text, row.switchValue);
        EXPECT_EQ(mixer->blendMode.get(), row.blendMode) << row.text;
        EXPECT_EQ(mixer->activeBlendMode(), row.rendered) << row.text;
        // The rendered mode is what a fresh derivation from the restored state gives.
        mixer->refreshActiveBlendMode();
        EXPECT_EQ(mixer->activeBlendMode(), row.rendered) << row.text;
    }
    testing::settle();
}

TEST(ISFMixerTest, StoredFormRendersTheVariantOnlyWithBlackOut) {
    nlohmann::json dryWet = encodeToJSON(*FloatValue::create(1.0f));
    auto withoutSwitch = decodeFromJSON<std::shared_ptr<ISFMixer>>({{"dry_wet", dryWet}, {"blend_mode", "subBO"}});
    EXPECT_EQ(withoutSwitch->activeBlendMode(), BlendMode::subBO);

    nlohmann::json off = encodeToJSON(*BoolValue::create(false));
    auto switchedOff =
        decodeFromJSON<std::shared_ptr<ISFMixer>>({{"dry_wet", dryWet}, {"blend_mode", "subBO"}, {"black_out", off}});
    EXPECT_EQ(switchedOff->blendMode.get(), BlendMode::subBO);
    EXPECT_EQ(switchedOff->activeBlendMode(), BlendMode::subtract);

    nlohmann::json stored = encodeToJSON(*switchedOff);
    EXPECT_EQ(stored.at("blend_mode"), "subBO");
    EXPECT_FALSE(stored.contains("mask"));
    auto again = decodeFromJSON<std::shared_ptr<ISFMixer>>(stored);
    EXPECT_EQ(again->activeBlendMode(), BlendMode::subtract);

    for (const nlohmann::json& bad : {nlohmann::json{{"dry_wet", dryWet}, {"blend_mode", "Multiply"}},
                                      nlohmann::json{{"blend_mode", "mix"}}, nlohmann::json("mix")}) {
        try {
            decodeFromJSON<std::shared_ptr<ISFMixer>>(bad);
            ADD_FAILURE() << bad.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), "Wrong type for MIXEr");
            EXPECT_EQ(error.underlyingError(), nullptr);
        }
    }
    testing::settle();
}

TEST(ISFMixerTest, MaskAndGeometryReachTheRenderSideThroughTheWriteRule) {
    nlohmann::json dryWet = encodeToJSON(*FloatValue::create(1.0f));
    nlohmann::json mask{{"id", "0F6C2C54-8A0C-4F0E-9E43-3E1B7C1F2D10"}, {"mode", "alpha"}};
    auto stored = decodeFromJSON<std::shared_ptr<ISFMixer>>(
        {{"dry_wet", dryWet}, {"blend_mode", "mix"}, {"mask", mask}, {"geometry_adjust", nlohmann::json::object()}});
    ASSERT_TRUE(stored->cachedMask().has_value());
    EXPECT_EQ(stored->cachedMask()->json(), mask);
    EXPECT_TRUE(stored->cachedGeometryAdjust().has_value());

    auto mixer = ISFMixer::create(BlendMode::max, true);
    int announcements = 0;
    auto connection = mixer->objectWillChange.connect([&] { ++announcements; });
    {
        // A frame in progress keeps the render copy as it was until the frame ends.
        testing::HeldFrame frame;
        mixer->setMask(OpaqueStoredForm(mask));
        mixer->setGeometryAdjust(OpaqueStoredForm(nlohmann::json::object()));
        EXPECT_TRUE(mixer->mask().has_value());
        EXPECT_FALSE(mixer->cachedMask().has_value());
        EXPECT_FALSE(mixer->cachedGeometryAdjust().has_value());
    }
    testing::waitForRenderWrites();
    EXPECT_EQ(announcements, 2);
    ASSERT_TRUE(mixer->cachedMask().has_value());
    EXPECT_EQ(mixer->cachedMask()->json(), mask);
    EXPECT_TRUE(mixer->cachedGeometryAdjust().has_value());
    mixer->setMask(std::nullopt);
    testing::waitForRenderWrites();
    EXPECT_FALSE(mixer->cachedMask().has_value());
    connection.disconnect();
}

TEST(ISFMixerTest, HashFollowsTheModeAndTheWetValue) {
    auto a = ISFMixer::create(BlendMode::multiply, false);
    auto b = ISFMixer::create(BlendMode::multiply, false);
    EXPECT_NE(a->hashValue(), b->hashValue());  // different dry/wet values
    size_t before = a->hashValue();
    EXPECT_EQ(a->hashValue(), before);
    a->blendMode = BlendMode::screen;
    EXPECT_NE(a->hashValue(), before);
    EXPECT_EQ(std::hash<ISFMixer>()(*a), a->hashValue());
}

TEST(ISFMixerTest, DefaultLayerBlendModeTakesOnlyCanonicalModes) {
    UserDefaults defaults("in/memory", std::filesystem::temp_directory_path());
    ASSERT_TRUE(defaults.filePath().empty());
    EXPECT_EQ(ISFMixer::defaultLayerBlendMode(defaults), BlendMode::max);
    struct Row {
        const char* stored;
        BlendMode mode;
    };
    for (const Row& row : {Row{"depth", BlendMode::depth}, Row{"multiply", BlendMode::multiply},
                           Row{"multiplyBO", BlendMode::max}, Row{"Multiply", BlendMode::max}}) {
        defaults.setString("defaultLayerBlendMode", row.stored);
        EXPECT_EQ(ISFMixer::defaultLayerBlendMode(defaults), row.mode) << row.stored;
    }
}

}  // namespace
}  // namespace quillora
