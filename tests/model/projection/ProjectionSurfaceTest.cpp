#include "model/projection/ProjectionSurface.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/projection/MappedQuad.h"
#include "model/track/Track.h"
#include "model/track/TrackMapping.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;

TEST(ProjectionSurfaceTest, NewQuadsAreNamedByCountAndStepped) {
    ProjectionSurface surface;
    auto first = surface.addQuad();
    EXPECT_EQ(first->name, "Quad 1");
    EXPECT_EQ(first->corners(), (std::vector<NormalizedPoint>{{0.1, 0.1}, {0.45, 0.1}, {0.45, 0.45}, {0.1, 0.45}}));
    EXPECT_EQ(first->renderCopies()->topRight, (NormalizedPoint{0.45, 0.1}));
    surface.addQuad();
    auto third = surface.addQuad("Floor");
    EXPECT_EQ(third->name, "Floor");
    EXPECT_NEAR(third->topLeft.x, 0.2, 1e-12);
    EXPECT_NEAR(third->topLeft.y, 0.2, 1e-12);

    ProjectionSurface two;
    auto quad1 = two.addQuad();
    two.addQuad();
    two.removeQuad(quad1->id);
    EXPECT_EQ(two.addQuad()->name, "Quad 2");
    two.removeQuad(UUID::random());
    EXPECT_EQ(two.quads().size(), 2u);
}

TEST(ProjectionSurfaceTest, TheRenderIndexFollowsPublishedAssignments) {
    ProjectionSurface surface;
    const UUID a = UUID::random(), b = UUID::random();
    auto shared = surface.addQuad();
    auto onlyA = surface.addQuad();
    auto none = surface.addQuad();
    shared->assignedTrackIDs = {a, b};
    shared->syncRenderCopies();
    onlyA->assignedTrackIDs = {a};
    onlyA->syncRenderCopies();
    none->assignedTrackIDs = {b};  // not synced: the render side does not see it yet

    EXPECT_TRUE(surface.quadsForTrack(a).empty()) << "empty until the first frame";
    surface.updateRenderCache();
    EXPECT_EQ(surface.quadsForTrack(a), (ProjectionSurface::QuadList{shared, onlyA}));
    EXPECT_EQ(surface.quadsForTrack(b), (ProjectionSurface::QuadList{shared}));
    EXPECT_TRUE(surface.quadsForTrack(UUID::random()).empty());
    EXPECT_EQ(surface.quadForTrack(a), shared);
    EXPECT_EQ(surface.quadForTrack(UUID::random()), nullptr);

    surface.removeQuad(shared->id);
    surface.updateRenderCache();
    EXPECT_EQ(surface.quadsForTrack(a), (ProjectionSurface::QuadList{onlyA}));
}

TEST(ProjectionSurfaceTest, MigrationMakesOneQuadPerTrackWithAnEnabledCornerPin) {
    auto makeTrack = [](const char* name, bool enabled) {
        auto track = Track::create();
        track->name = name;
        TrackMapping::Snapshot pin;
        pin.enabled = enabled;
        pin.topLeft = {0.05, 0.05};
        track->setOutputMapping(std::make_shared<TrackMapping>(pin));
        return track;
    };
    auto drums = makeTrack("Drums", true);
    auto bass = makeTrack("Bass", false);
    auto keys = makeTrack("Keys", true);
    ProjectionSurface surface;
    surface.migrateTrackMappings({drums, bass, keys});
    ASSERT_EQ(surface.quads().size(), 2u);
    EXPECT_EQ(surface.quads()[0]->name, "Drums");
    EXPECT_EQ(surface.quads()[0]->assignedTrackIDs, std::vector<UUID>{drums->id});
    EXPECT_EQ(surface.quads()[0]->topLeft, (NormalizedPoint{0.05, 0.05}));
    EXPECT_EQ(surface.quads()[1]->name, "Keys");
    surface.migrateTrackMappings({drums, bass, keys});
    EXPECT_EQ(surface.quads().size(), 2u) << "a track with a quad gets no second one";
    surface.updateRenderCache();
    EXPECT_EQ(surface.quadsForTrack(keys->id).size(), 1u);
}

TEST(ProjectionSurfaceTest, StoredFormRoundTrips) {
    ProjectionSurface surface;
    auto quad = surface.addQuad();
    quad->assignedTrackIDs = {UUID::random()};
    quad->contentFit = MappedQuad::ContentFit::fill;
    surface.addQuad("Second");
    std::string bytes = encodeToBytes(surface);
    auto back = decodeFromBytes<std::shared_ptr<ProjectionSurface>>(bytes);
    ASSERT_EQ(back->quads().size(), 2u);
    EXPECT_EQ(back->quads()[0]->id, quad->id);
    EXPECT_EQ(encodeToBytes(*back), bytes);
    EXPECT_TRUE(decodeFromBytes<std::shared_ptr<ProjectionSurface>>("{}")->quads().empty());
}

TEST(ProjectionSurfaceTest, AnUnreadableQuadDropsOnlyThatQuad) {
    ProjectionSurface surface;
    surface.addQuad();
    surface.addQuad();
    json stored = encodeToJSON(surface);
    json broken = stored["quads"][0];
    broken.erase("topRight");
    stored["quads"].insert(stored["quads"].begin() + 1, broken);
    stored["quads"].push_back(json{{"id", 3}});
    stored["quads"].push_back("not a quad");
    auto back = decodeFromJSON<std::shared_ptr<ProjectionSurface>>(stored);
    ASSERT_EQ(back->quads().size(), 2u);
    EXPECT_EQ(back->quads()[0]->id, surface.quads()[0]->id);
    EXPECT_EQ(back->quads()[1]->id, surface.quads()[1]->id);
    back->updateRenderCache();
}

TEST(ProjectionSurfaceTest, QuadsBeyondTheCapAreNotRead) {
    json quads = json::array();
    json quad = encodeToJSON(MappedQuad());
    for (int i = 0; i < 1030; ++i) quads.push_back(quad);
    auto back = decodeFromJSON<std::shared_ptr<ProjectionSurface>>(json{{"quads", quads}});
    EXPECT_EQ(back->quads().size(), 1024u);
}

}  // namespace
}  // namespace quillora
