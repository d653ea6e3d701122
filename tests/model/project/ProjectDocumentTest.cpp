#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/chain/Chain.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/ManualModSources.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/projection/MappedQuad.h"
#include "model/projection/ProjectionSurface.h"
#include "model/track/Track.h"
#include "model/track/TrackColor.h"
#include "model/values/FloatValue.h"
#include "model/vision/VisionState.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/notify/NotificationCenter.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::HeldFrame;
using testing::runFrame;
using testing::settle;
using testing::waitForRenderWrites;

nlohmann::json aTrack(const std::string& name) { return {{"modules", nlohmann::json::array()}, {"name", name}}; }

std::shared_ptr<Project> read(const nlohmann::json& stored) { return decodeFromJSON<std::shared_ptr<Project>>(stored); }

TEST(ProjectDocumentTest, NewProjectHasItsMasterTrackAndDefaults) {
    for (bool withTrack : {false, true}) {
        SCOPED_TRACE(withTrack);
        auto project = Project::create(withTrack);
        EXPECT_EQ(project->tracks->size(), withTrack ? 1u : 0u);
        ASSERT_TRUE(project->masterTrack.get());
        const Track& master = *project->masterTrack.get();
        EXPECT_EQ(master.name.get(), "Master Output");
        EXPECT_EQ(master.color.get(), TrackColor::orange);
        EXPECT_TRUE(master.isMasterTrack);
        ASSERT_EQ(master.modules().size(), 1u);
        EXPECT_EQ(master.modules()[0]->name.get(), "Master Chain");
        EXPECT_TRUE(master.modules()[0]->isExpanded.get());
        EXPECT_EQ(project->formatVersion, 3);
        EXPECT_EQ(project->bpm, 120);
        EXPECT_FLOAT_EQ(project->globalTimeValue->renderedValue(), 0.5f);
        EXPECT_FLOAT_EQ(project->masterOutput.get(), 1.0f);
        EXPECT_EQ(project->lastSentGlobalTimeBPM, -1);
        // Not yet shared with the render thread: its copies are already in place.
        EXPECT_EQ(project->cachedTracks(), project->tracks.get());
        EXPECT_EQ(project->cachedMasterTrack(), project->masterTrack.get());
    }
    EXPECT_NE(*Project::create(false), *Project::create(false));
}

TEST(ProjectDocumentTest, TrackListChangesRenumberTellTheMIDIModuleAndReachTheRenderSideBetweenFrames) {
    auto project = Project::create(false);
    auto first = Track::create();
    auto second = Track::create();
    auto third = Track::create();
    project->setTracks({first, second, third});
    waitForRenderWrites();

    int pings = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver("PingMIDIUpdate", [&](const Notification&) { ++pings; });
    {
        HeldFrame frame;
        project->setTracks({second, third});
        EXPECT_EQ(project->cachedTracks().size(), 3u) << "changed inside a running frame";
    }
    waitForRenderWrites();
    EXPECT_EQ(project->cachedTracks(), (std::vector<std::shared_ptr<Track>>{second, third}));
    EXPECT_EQ(second->trackIndex.get(), 0);
    EXPECT_EQ(third->trackIndex.get(), 1);

    // The same list again still renumbers and tells the MIDI module.
    second->trackIndex = 7;
    project->setTracks(project->tracks.get());
    EXPECT_EQ(second->trackIndex.get(), 0);
    EXPECT_EQ(pings, 2);
    // That write is queued: let it land before the frame, or it would land after it.
    waitForRenderWrites();

    // Inside the render tick the copy changes at once.
    runFrame([&] { project->tracks = {third}; });
    EXPECT_EQ(project->cachedTracks(), (std::vector<std::shared_ptr<Track>>{third}));
    settle();
}

struct ReadCase {
    const char* name;
    nlohmann::json stored;
    size_t tracks;
    double bpm;
    int64_t formatVersion;
};

TEST(ProjectDocumentTest, ReadingToleratesWhatIsOptional) {
    const ReadCase cases[] = {
        {"empty object", nlohmann::json::object(), 0, 120, 1},
        {"bpm of the wrong type", {{"bpm", "fast"}}, 0, 120, 1},
        {"older format", {{"format_version", 2}, {"bpm", 90.0}}, 0, 90, 2},
        {"one unreadable track among two",
         {{"tracks", {aTrack("A"), {{"modules", "not a list"}}, aTrack("C")}}, {"format_version", 3}}, 2, 120, 3},
        {"unknown keys", {{"no_such_key", {1, 2}}, {"tracks", {aTrack("A")}}}, 1, 120, 1},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = read(c.stored);
        EXPECT_EQ(project->tracks->size(), c.tracks);
        EXPECT_EQ(project->bpm, c.bpm);
        EXPECT_EQ(project->formatVersion, c.formatVersion);
        EXPECT_FALSE(project->isDecodingProject);
        ASSERT_TRUE(project->masterTrack.get());
        EXPECT_EQ(project->masterTrack.get()->name.get(), "Master Output");
        for (size_t i = 0; i < project->tracks->size(); ++i) EXPECT_EQ(project->tracks.get()[i]->trackIndex.get(), int64_t(i));
        EXPECT_EQ(encodeToJSON(*project)["format_version"], 3);
    }
    auto kept = read({{"tracks", {aTrack("A"), {{"modules", 5}}, aTrack("C")}}});
    EXPECT_EQ(kept->tracks.get()[0]->name.get(), "A");
    EXPECT_EQ(kept->tracks.get()[1]->name.get(), "C");
    settle();
}

TEST(ProjectDocumentTest, TheVisionRecordTravelsWithTheProjectAndAnUnreadableOneIsLeftOut) {
    VisionState state;
    state.enableHand = true;
    state.target = "largest";
    auto project = read({{"vision_state", encodeToJSON(state)}, {"bpm", 90.0}});
    ASSERT_TRUE(project->visionState);
    EXPECT_EQ(*project->visionState, state);
    EXPECT_EQ(encodeToJSON(*project)["vision_state"], encodeToJSON(state));

    nlohmann::json lacking = encodeToJSON(state);
    lacking.erase("smoothing");
    auto without = read({{"vision_state", lacking}, {"bpm", 90.0}});
    EXPECT_FALSE(without->visionState);
    EXPECT_EQ(without->bpm, 90) << "the rest of the document still reads";
    EXPECT_FALSE(encodeToJSON(*without).contains("vision_state"));

    without->adoptContent(*project);
    ASSERT_TRUE(without->visionState);
    without->resetForNewProject();
    EXPECT_FALSE(without->visionState);
    settle();
}

TEST(ProjectDocumentTest, TheProjectionSurfaceIsReadWithTheProjectAndNeverMissing) {
    auto project = Project::create(false);
    project->projectionSurface->addQuad("Wall");
    auto read = decodeFromJSON<std::shared_ptr<Project>>(encodeToJSON(*project));
    ASSERT_EQ(read->projectionSurface->quads().size(), 1u);
    EXPECT_EQ(encodeToJSON(*read)["projection_surface"], encodeToJSON(*project)["projection_surface"]);

    auto unreadable = decodeFromJSON<std::shared_ptr<Project>>({{"projection_surface", "wall"}, {"bpm", 90.0}});
    ASSERT_TRUE(unreadable->projectionSurface);
    EXPECT_TRUE(unreadable->projectionSurface->quads().empty());
    EXPECT_EQ(unreadable->bpm, 90);

    unreadable->adoptContent(*read);
    EXPECT_EQ(unreadable->projectionSurface->quads().size(), 1u);
    unreadable->resetForNewProject();
    EXPECT_TRUE(unreadable->projectionSurface->quads().empty());
    settle();
}

struct RefusalCase {
    const char* name;
    nlohmann::json stored;
    DecodingError::Kind kind;
    const char* description;
};

TEST(ProjectDocumentTest, ReadingRefusesWhatCannotBeAProject) {
    const RefusalCase cases[] = {
        {"tracks holding a string", {{"tracks", "x"}}, DecodingError::Kind::typeMismatch, "Wrong type for Project"},
        {"unreadable master track", {{"master_track", 4}}, DecodingError::Kind::typeMismatch, "Wrong type for Project"},
        {"hdr switch of the wrong type", {{"hdr_enabled", "on"}}, DecodingError::Kind::typeMismatch,
         "Wrong type for Project"},
        {"newer format", {{"format_version", 4}, {"tracks", {aTrack("A")}}}, DecodingError::Kind::dataCorrupted,
         "newer"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read(c.stored);
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_NE(error.debugDescription().find(c.description), std::string::npos) << error.what();
        }
    }
    // Not an object: the decoder's own error.
    try {
        read(nlohmann::json::array());
        ADD_FAILURE() << "read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription().find("Wrong type for Project"), std::string::npos);
    }
    settle();
}

TEST(ProjectDocumentTest, WrittenFormKeepsPartsItDoesNotModelAndIsStableOnASecondSave) {
    nlohmann::json stored{
        {"tracks", {aTrack("A"), aTrack("B")}},
        {"bpm", 97.5},
        {"hdr_enabled", true},
        {"snapshot_history", {{"slots", {1, 2, 3}}}},
        {"world", {{"objects", nlohmann::json::array()}}},
        {"save_info", {{"name", "Show"}}},
        {"artnet_channel_scales", {{"1", {{"min", 0}, {"max", 1}}}, {"512", {{"min", 0}, {"max", 1}}}, {"x", {}}}},
        {"format_version", 3},
    };
    auto project = read(stored);
    EXPECT_TRUE(project->hdrEnabled.get());
    EXPECT_TRUE(project->cachedHDREnabled);
    std::string first = encodeToBytes(*project);
    nlohmann::json written = nlohmann::json::parse(first);
    EXPECT_EQ(written["snapshot_history"], stored["snapshot_history"]);
    EXPECT_EQ(written["world"], stored["world"]);
    EXPECT_EQ(written["save_info"], stored["save_info"]);
    EXPECT_EQ(written["bpm"], 97.5);
    EXPECT_EQ(written["tracks"].size(), 2u);
    EXPECT_FALSE(written.contains("project_render_size"));
    if (project->artnetChannelScales) {
        for (const auto& [key, value] : written["artnet_channel_scales"].items()) EXPECT_TRUE(key == "1" || key == "512");
    }
    auto again = decodeFromBytes<std::shared_ptr<Project>>(first);
    EXPECT_EQ(encodeToBytes(*again), first);
    EXPECT_NE(*again, *project);
    settle();
}

struct TempoSpeedCase {
    float value;
    float speed;
};

TEST(ProjectDocumentTest, TempoControlScalesBeatSpeedOnlyUnderAnOutsideClock) {
    auto project = Project::create(false);
    std::vector<double> requests;
    auto request = [&](double bpm) { requests.push_back(bpm); };
    const TempoSpeedCase cases[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 1.5f}, {-1.0f, 0.0f}, {3.0f, 2.0f}};
    for (const TempoSpeedCase& c : cases) {
        SCOPED_TRACE(c.value);
        project->globalTimeValue->setValue(c.value);
        waitForRenderWrites();
        project->isTempoExternallySynced = true;
        runFrame([&] { project->updateGlobalModulations(request); });
        EXPECT_FLOAT_EQ(project->renderTempoSpeed, c.speed);
        // Without an outside clock an unmapped control changes neither speed nor tempo.
        project->isTempoExternallySynced = false;
        runFrame([&] { project->updateGlobalModulations(request); });
        EXPECT_FLOAT_EQ(project->renderTempoSpeed, 1.0f);
    }
    settle();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(project->lastSentGlobalTimeBPM, -1);
    // An unmapped master output control leaves the level the interface gave.
    project->masterOutput = 0.3f;
    runFrame([&] { project->updateGlobalModulations(request); });
    settle();
    EXPECT_FLOAT_EQ(project->masterOutput.get(), 0.3f);
}

TEST(ProjectDocumentTest, MappedMasterOutputReachesItsPublishedLevelOnTheMainThreadAndTempoRequestsHaveADeadBand) {
    auto project = Project::create(false);
    auto lfo = project->modSources().addGlobalLFO();
    lfo->lfo()->setType(LFOType::ramp);
    lfo->lfo()->setMultiplier(TimeMultiplier::x64);
    project->masterOutputValue->setMap(ParameterSourceData(ParameterSource::globalLFO, 0));
    project->globalTimeValue->setMap(ParameterSourceData(ParameterSource::globalLFO, 0));
    settle();
    project->advanceTimeBase(65, 120);  // the LFO at 0.25

    std::vector<std::thread::id> publishedOn;
    auto observer = project->masterOutput.sink([&](float) { publishedOn.push_back(std::this_thread::get_id()); });
    std::vector<double> requests;
    auto request = [&](double bpm) { requests.push_back(bpm); };
    // Two frames: the LFO reads the time base of the previous step, so the second is mapped at 0.25.
    runFrame([&] { project->updateGlobalModulations(request); });
    runFrame([&] { project->updateGlobalModulations(request); });
    EXPECT_TRUE(publishedOn.empty()) << "the published level was set inside the frame";
    EXPECT_NEAR(project->renderMasterOutput.load(), 0.25f, 1e-5);
    MainQueue::drain();
    ASSERT_FALSE(publishedOn.empty());
    for (std::thread::id thread : publishedOn) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_NEAR(project->masterOutput.get(), 0.25f, 1e-5);
    // Each mapped tempo that moved by more than 0.5 BPM is asked for once; the same again is not.
    ASSERT_FALSE(requests.empty());
    EXPECT_NEAR(requests.back(), 90.0, 1e-3);
    EXPECT_NEAR(project->lastSentGlobalTimeBPM, 90.0, 1e-3);
    size_t asked = requests.size();
    runFrame([&] { project->updateGlobalModulations(request); });
    MainQueue::drain();
    EXPECT_EQ(requests.size(), asked);
    settle();
}

TEST(ProjectDocumentTest, AdoptingAndResettingReplaceContentAndAnnounceItFirst) {
    auto open = Project::create(true);
    auto decoded = read({{"tracks", {aTrack("A"), aTrack("B")}}, {"bpm", 90.0}});
    size_t tracksWhenAnnounced = 99;
    int announcements = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        "Project.contentReplaced",
        [&](const Notification&) {
            ++announcements;
            tracksWhenAnnounced = open->tracks->size();
        },
        open.get());
    open->adoptContent(*decoded);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(tracksWhenAnnounced, 1u);
    EXPECT_EQ(open->contentGeneration, 1);
    EXPECT_EQ(open->tracks.get(), decoded->tracks.get());
    EXPECT_EQ(open->bpm, 90);
    waitForRenderWrites();
    EXPECT_FLOAT_EQ(open->globalTimeValue->manualValue(), 0.25f);
    for (const auto& chain : Project::chainsOfTracks(open->tracks.get())) EXPECT_TRUE(chain->savedState);

    open->resetForNewProject();
    EXPECT_EQ(open->contentGeneration, 2);
    EXPECT_TRUE(open->tracks->empty());
    EXPECT_TRUE(open->masterTrack.get()) << "the master track stays until the new document builds its own";
    EXPECT_EQ(open->bpm, 120);
    waitForRenderWrites();
    EXPECT_NEAR(open->globalTimeValue->manualValue(), 0.35714287f, 1e-6);
    EXPECT_TRUE(Project::chainsOfTracks({}).empty());
    settle();
}

}  // namespace
}  // namespace quillora
