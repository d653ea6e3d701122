#include "model/track/TrackType.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/track/EffectType.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/VideoEffect.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

TEST(TrackTypeTest, RawTextIsTheCaseNameExactly) {
    EXPECT_EQ(allTrackTypes.size(), 16u);
    for (TrackType type : allTrackTypes) EXPECT_EQ(trackTypeFromRawValue(rawValue(type)), type);
    EXPECT_EQ(trackTypeFromRawValue("layer"), TrackType::layer);
    EXPECT_EQ(trackTypeFromRawValue("Layer"), std::nullopt);
    EXPECT_EQ(trackTypeFromRawValue("effectBus"), TrackType::effectBus);
    EXPECT_EQ(trackTypeFromRawValue("effectbus"), std::nullopt);
    EXPECT_EQ(rawValue(TrackType::pointCloud3d), "pointCloud3d");
}

TEST(TrackTypeTest, EffectTypeRawText) {
    EXPECT_EQ(rawValue(EffectType::layer), "layer");
    EXPECT_EQ(effectTypeFromRawValue("effect"), EffectType::effect);
    EXPECT_EQ(effectTypeFromRawValue("Effect"), std::nullopt);
}

TEST(TrackTypeTest, CreationDefaultsPerType) {
    using enum TrackType;
    using enum TrackColor;
    struct Row {
        TrackType type;
        TrackType current;
        const char* name;
        TrackColor color;
        bool ownSource;
        bool layerBusSwitch;
    };
    const Row rows[] = {
        {generator, layer, "Layer", blue, true, true},
        {effectBus, effectBus, "Effect Bus", red, false, true},
        {video, layer, "Layer", blue, true, true},
        {image, layer, "Layer", blue, true, true},
        {gif, layer, "Layer", blue, true, true},
        {threeD, threeD, "3D", emerald, true, false},
        {laser, laser, "Laser", yellow, true, false},
        {text, layer, "Layer", blue, true, true},
        {camera, layer, "Layer", blue, true, true},
        {syphon, layer, "Layer", blue, true, true},
        {ndi, layer, "Layer", blue, true, true},
        {pointCloud3d, threeD, "3D", emerald, true, false},
        {feedbackLoop, feedbackLoop, "Feedback", orange, false, false},
        {lineOscillator, lineOscillator, "Layer", blue, true, false},
        {layer, layer, "Layer", blue, true, true},
        {geometry, geometry, "Geometry", yellow, true, false},
    };
    ASSERT_EQ(std::size(rows), allTrackTypes.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.type));
        EXPECT_EQ(currentTrackType(row.type), row.current);
        EXPECT_EQ(defaultName(row.type), row.name);
        EXPECT_EQ(creationColor(row.current), row.color);
        EXPECT_EQ(hasOwnSource(row.type), row.ownSource);
        EXPECT_EQ(supportsLayerBusSwitch(row.type), row.layerBusSwitch);
    }
    EXPECT_TRUE(supportsLayerBusSwitch(std::nullopt)) << "an untyped track counts as a layer";
}

TEST(TrackTypeTest, SourceSlotsDependOnTheTrackType) {
    using Kind = ISFRenderWrapper::Kind;
    auto slot = [](Kind kind, EffectType type = EffectType::effect) {
        return testing::slotWith(kind, std::make_shared<testing::FakeRendererPayload>(), type);
    };
    auto sdf = slot(Kind::sdf);
    auto image = slot(Kind::image);
    auto shaderEffect = slot(Kind::isf);
    auto shaderLayer = slot(Kind::isf, EffectType::layer);
    EXPECT_TRUE(isSourceSlot(TrackType::threeD, *sdf));
    EXPECT_FALSE(isSourceSlot(TrackType::threeD, *image));
    EXPECT_TRUE(isSourceSlot(TrackType::video, *image));
    EXPECT_TRUE(isSourceSlot(TrackType::layer, *shaderLayer));
    EXPECT_FALSE(isSourceSlot(TrackType::layer, *shaderEffect));
    for (const auto& candidate : {sdf, image, shaderLayer}) {
        EXPECT_FALSE(isSourceSlot(TrackType::effectBus, *candidate));
        EXPECT_FALSE(isSourceSlot(TrackType::laser, *candidate));
        EXPECT_FALSE(isSourceSlot(std::nullopt, *candidate));
    }
}

TEST(TrackTypeTest, ChainSuggestsATypeByContentThenBySlots) {
    using Kind = ISFRenderWrapper::Kind;
    auto slot = [](Kind kind, EffectType type) {
        return testing::slotWith(kind, std::make_shared<testing::FakeRendererPayload>(), type);
    };
    struct Row {
        const char* what;
        bool laser;
        bool geometry;
        bool feedback;
        bool objects;
        Chain::EffectList effects;
        std::optional<TrackType> expected;
    };
    const Row rows[] = {
        {"laser beats 3-D objects", true, false, false, true, {}, TrackType::laser},
        {"geometry beats feedback", false, true, true, false, {}, TrackType::geometry},
        {"feedback beats 3-D objects", false, false, true, true, {}, TrackType::feedbackLoop},
        {"3-D objects", false, false, false, true, {}, TrackType::threeD},
        {"empty", false, false, false, false, {}, std::nullopt},
        {"effects then a layer", false, false, false, false,
         {slot(Kind::isf, EffectType::effect), slot(Kind::isf, EffectType::layer)}, TrackType::layer},
        {"effects only", false, false, false, false,
         {slot(Kind::isf, EffectType::effect), slot(Kind::isf, EffectType::effect)}, TrackType::effectBus},
        {"a 3-D scene slot", false, false, false, false,
         {slot(Kind::isf, EffectType::effect), slot(Kind::scn3d, EffectType::effect)}, TrackType::threeD},
    };
    for (const Row& row : rows) {
        auto chain = Chain::createWithEffects(row.effects);
        if (row.laser) chain->laserOscillator = std::make_shared<OpaqueStoredForm>();
        if (row.geometry) chain->geometryGenerator = std::make_shared<OpaqueStoredForm>();
        chain->isFeedback = row.feedback;
        if (row.objects) chain->scene3DObjects = Chain::ObjectList{std::make_shared<OpaqueStoredForm>()};
        EXPECT_EQ(suggestedTrackType(*chain), row.expected) << row.what;
    }
}

}  // namespace
}  // namespace quillora
