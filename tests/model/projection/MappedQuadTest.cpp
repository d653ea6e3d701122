#include "model/projection/MappedQuad.h"

#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "model/track/TrackMapping.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;

void expectNear(NormalizedPoint actual, NormalizedPoint expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
}

json storedQuad() {
    return json{{"id", "2F1B7A52-8C1D-4E63-9E4B-5B0A0C1D2E3F"},
                {"name", "Left wall"},
                {"topLeft", {0, 0}},
                {"topRight", {1, 0}},
                {"bottomRight", {1, 1}},
                {"bottomLeft", {0, 1}}};
}

TEST(MappedQuadTest, ANewQuadAndItsRenderCopiesHaveTheDefaults) {
    MappedQuad quad;
    EXPECT_EQ(quad.name, "Quad");
    EXPECT_EQ(quad.corners(), (std::vector<NormalizedPoint>{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}));
    EXPECT_TRUE(quad.includeInQuadMask);
    auto copies = quad.renderCopies();
    EXPECT_EQ(copies->topRight, quad.topRight);
    EXPECT_TRUE(copies->includeInQuadMask);
    EXPECT_EQ(copies->contentFit, MappedQuad::ContentFit::stretch);
}

TEST(MappedQuadTest, RenderCopiesChangeOnlyOnSync) {
    MappedQuad quad;
    quad.topLeft = {0.3, 0.3};
    EXPECT_EQ(quad.renderCopies()->topLeft, (NormalizedPoint{0.1, 0.1}));
    quad.setCorner(1, {0.8, 0.2});
    EXPECT_EQ(quad.renderCopies()->topLeft, (NormalizedPoint{0.3, 0.3}));
    EXPECT_EQ(quad.renderCopies()->topRight, (NormalizedPoint{0.8, 0.2}));
}

TEST(MappedQuadTest, CornerIndicesBeyondTwoMeanBottomLeft) {
    MappedQuad quad;
    EXPECT_EQ(quad.corner(7), quad.bottomLeft);
    for (int index : {3, 9, -1}) {
        quad.setCorner(index, {0.01 * index, 0.5});
        EXPECT_EQ(quad.bottomLeft, (NormalizedPoint{0.01 * index, 0.5})) << index;
    }
    EXPECT_EQ(quad.topLeft, (NormalizedPoint{0.1, 0.1}));
}

TEST(MappedQuadTest, GeometryEdits) {
    MappedQuad quad;
    auto start = quad.geometrySnapshot();
    quad.setCorner(0, {0.5, 0.5});
    quad.translate(start, 0.05, -0.05);
    expectNear(quad.topLeft, {0.15, 0.05}, "translate works from the snapshot");

    quad.rotate(start, std::numbers::pi / 2, {0.5, 0.5});
    expectNear(quad.topLeft, {0.9, 0.1}, "top-left turned");
    expectNear(quad.topRight, {0.9, 0.9}, "top-right turned");
    EXPECT_EQ(quad.renderCopies()->topLeft, quad.topLeft);

    quad.rotation = 90;
    quad.mirrorH = true;
    quad.contentOffsetX = 0.2;
    quad.contentOffsetY = -0.1;
    quad.resetCorners();
    EXPECT_EQ(quad.geometrySnapshot(), MappedQuad().geometrySnapshot());
    EXPECT_EQ(quad.contentOffsetX, 0);
    EXPECT_EQ(quad.contentOffsetY, 0);
    EXPECT_EQ(quad.rotation, 90);
    EXPECT_TRUE(quad.mirrorH);
    EXPECT_EQ(quad.centroid(), (NormalizedPoint{0.5, 0.5}));
}

TEST(MappedQuadTest, UntouchedAutoQuad) {
    MappedQuad quad;
    EXPECT_FALSE(quad.isUntouchedAutoQuad());
    quad.autoCreatedCorners = quad.geometrySnapshot();
    EXPECT_TRUE(quad.isUntouchedAutoQuad());
    quad.setCorner(2, {0.9, 0.9 + 1e-15});
    EXPECT_FALSE(quad.isUntouchedAutoQuad());
    quad.setCorner(2, {0.9, 0.9});
    quad.setMasks({MaskShape{}});
    EXPECT_FALSE(quad.isUntouchedAutoQuad());
    auto decoded = decodeFromJSON<std::shared_ptr<MappedQuad>>(encodeToJSON(MappedQuad()));
    EXPECT_FALSE(decoded->isUntouchedAutoQuad());
}

TEST(MappedQuadTest, FromATrackCornerPin) {
    TrackMapping::Snapshot pin;
    pin.enabled = true;
    pin.testPattern = true;
    auto quad = MappedQuad::initFromTrackMapping(TrackMapping(pin), "Drums");
    EXPECT_EQ(quad->name, "Drums");
    EXPECT_EQ(quad->corners(), (std::vector<NormalizedPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(quad->testPattern);
    EXPECT_TRUE(quad->renderCopies()->testPattern);
    EXPECT_TRUE(quad->assignedTrackIDs.empty());
}

TEST(MappedQuadTest, DecodingFillsDefaultsAndReadsTheLegacyTrackKey) {
    auto quad = decodeFromJSON<std::shared_ptr<MappedQuad>>(storedQuad());
    EXPECT_EQ(quad->id.uuidString(), "2F1B7A52-8C1D-4E63-9E4B-5B0A0C1D2E3F");
    EXPECT_TRUE(quad->includeInQuadMask);
    EXPECT_EQ(quad->rotation, 0);
    EXPECT_EQ(quad->contentFit, MappedQuad::ContentFit::stretch);
    EXPECT_EQ(quad->renderCopies()->topRight, (NormalizedPoint{1, 0}));

    const std::string a = "7B1B7A52-8C1D-4E63-9E4B-5B0A0C1D2E3F", b = "8C1B7A52-8C1D-4E63-9E4B-5B0A0C1D2E3F";
    json legacy = storedQuad();
    legacy["assignedTrackID"] = a;
    auto fromLegacy = decodeFromJSON<std::shared_ptr<MappedQuad>>(legacy);
    ASSERT_EQ(fromLegacy->assignedTrackIDs.size(), 1u);
    EXPECT_EQ(fromLegacy->assignedTrackIDs[0].uuidString(), a);
    json written = encodeToJSON(*fromLegacy);
    EXPECT_FALSE(written.contains("assignedTrackID"));
    EXPECT_EQ(written.at("assignedTrackIDs"), json::array({a}));

    json both = legacy;
    both["assignedTrackIDs"] = json::array({b});
    EXPECT_EQ(decodeFromJSON<std::shared_ptr<MappedQuad>>(both)->assignedTrackIDs[0].uuidString(), b);
}

TEST(MappedQuadTest, AnUnreadableMaskDropsOnlyThatMask) {
    MaskShape good;
    good.points = {{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}};
    json form = storedQuad();
    form["masks"] = json::array({encodeToJSON(good), json{{"id", "x"}}, json{{"kind", {{"circle", json::object()}}}}});
    auto quad = decodeFromJSON<std::shared_ptr<MappedQuad>>(form);
    ASSERT_EQ(quad->masks().size(), 1u);
    EXPECT_EQ(quad->masks()[0].id, good.id);
    EXPECT_EQ(quad->renderCopies()->masks.size(), 1u);
}

TEST(MappedQuadTest, BadFormsFail) {
    auto with = [](const char* key, json value) {
        json form = storedQuad();
        form[key] = std::move(value);
        return form;
    };
    json noTopRight = storedQuad();
    noTopRight.erase("topRight");
    const std::pair<const char*, json> cases[] = {
        {"no top-right", noTopRight},
        {"unknown fit", with("contentFit", "zoom")},
        {"rotation text", with("rotation", "90")},
        {"mirror number", with("mirrorH", 1)},
    };
    for (const auto& [name, form] : cases)
        EXPECT_THROW(decodeFromJSON<std::shared_ptr<MappedQuad>>(form), DecodingError) << name;
}

TEST(MappedQuadTest, TracksBeyondTheCapAreLeftOut) {
    json form = storedQuad();
    form["assignedTrackIDs"] = json(std::vector<json>(4097, "7B1B7A52-8C1D-4E63-9E4B-5B0A0C1D2E3F"));
    EXPECT_EQ(decodeFromJSON<std::shared_ptr<MappedQuad>>(form)->assignedTrackIDs.size(), 4096u);
}

}  // namespace
}  // namespace quillora
