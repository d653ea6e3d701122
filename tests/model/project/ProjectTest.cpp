#include "model/project/Project.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "model/appstate/AppState.h"
#include "model/appstate/PreviewedEffect.h"
#include "model/chain/Chain.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/sources/AudioAnalysisTable.h"
#include "model/sources/AudioBandDetector.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "tests/support/LogCapture.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

using testing::HeldFrame;
using testing::settle;
using testing::waitForRenderWrites;

TEST(ProjectTest, EmbeddedChainsReachTheRenderSideBetweenFrames) {
    auto project = Project::create();
    auto first = Chain::create();
    auto second = Chain::create();
    {
        HeldFrame frame;
        project->embeddedChains = {first, second};
        EXPECT_TRUE(project->cachedEmbeddedChains().empty()) << "changed inside a running frame";
    }
    waitForRenderWrites();
    EXPECT_EQ(project->cachedEmbeddedChains(), (std::vector<std::shared_ptr<Chain>>{first, second}));
    EXPECT_EQ(project->cachedEmbeddedChain(second->id), second.get());
    EXPECT_EQ(project->cachedEmbeddedChain(UUID::random()), nullptr);

    // The replaced list is let go on the main thread, so a chain that only it held ends there.
    std::weak_ptr<Chain> dropped = first;
    UUID firstId = first->id;
    project->embeddedChains = {second};
    first.reset();
    waitForRenderWrites();
    EXPECT_EQ(project->cachedEmbeddedChain(firstId), nullptr);
    settle();
    EXPECT_TRUE(dropped.expired());
}

TEST(ProjectTest, TheHDRSwitchReachesTheRenderSideOnlyWhenItChanges) {
    auto project = Project::create();
    project->hdrEnabled = true;
    waitForRenderWrites();
    EXPECT_TRUE(project->cachedHDREnabled);

    // Setting the switch to the value it has writes nothing: the render copy is left alone.
    project->cachedHDREnabled = false;
    project->hdrEnabled = true;
    waitForRenderWrites();
    EXPECT_FALSE(project->cachedHDREnabled);
    project->hdrEnabled = false;
    project->hdrEnabled = true;
    waitForRenderWrites();
    EXPECT_TRUE(project->cachedHDREnabled);
}

TEST(ProjectTest, ThePreviewedEffectIsTheOneTargetingTheChain) {
    auto project = Project::create();
    auto chain = Chain::create();
    auto window = std::make_shared<AppState>();
    project->setAppState(window);
    waitForRenderWrites();
    EXPECT_EQ(project->appState().lock(), window);

    EXPECT_EQ(Project::previewedEffectForChain(project.get(), *chain), nullptr) << "nothing previewed";
    window->cachedPreviewedFX = std::make_shared<PreviewedEffect>(PreviewedEffect{std::nullopt});
    EXPECT_EQ(Project::previewedEffectForChain(project.get(), *chain), nullptr) << "a preview over the composite";
    window->cachedPreviewedFX = std::make_shared<PreviewedEffect>(PreviewedEffect{UUID::random()});
    EXPECT_EQ(Project::previewedEffectForChain(project.get(), *chain), nullptr) << "another chain's preview";
    auto previewed = std::make_shared<PreviewedEffect>(PreviewedEffect{chain->id});
    window->cachedPreviewedFX = previewed;
    EXPECT_EQ(Project::previewedEffectForChain(project.get(), *chain), previewed);
    EXPECT_EQ(Project::previewedEffectForChain(nullptr, *chain), nullptr);

    window.reset();
    EXPECT_EQ(Project::previewedEffectForChain(project.get(), *chain), nullptr) << "the window is gone";
    settle();
}


// MARK: time base and global modulation

struct FixedBand final : AudioBandDetector {
    explicit FixedBand(float level) : level(level) {}
    float currentLevel() const override { return level; }
    float level;
};

TEST(ProjectTest, BeatScalingFollowsTheSpeedWithinItsWindow) {
    struct Row {
        double previous;
        double next;
        double expected;
    };
    // Scaled from 10 with speed 2: a step inside (−0.5, 4) grows by twice the step; any other
    // step jumps to the raw beat.
    const Row rows[] = {
        {10.0, 10.5, 11.0}, {10.0, 14.0, 14.0}, {10.0, 9.5, 9.5}, {10.0, 9.75, 9.5}, {10.0, 13.5, 17.0},
    };
    for (const Row& row : rows) {
        auto project = Project::create();
        project->renderTempoSpeed = 2;
        EXPECT_DOUBLE_EQ(project->scaleBeat(row.previous), row.previous) << "the first frame takes the raw beat";
        EXPECT_DOUBLE_EQ(project->scaleBeat(row.next), row.expected) << row.previous << " to " << row.next;
        EXPECT_DOUBLE_EQ(project->lastRawBeatTime, row.next);
    }
}

TEST(ProjectTest, AdvanceScalesTheBeatAndTheTempoOnlyOffNormalSpeed) {
    auto project = Project::create();
    project->advanceTimeBase(64, 120);
    EXPECT_FLOAT_EQ(project->time().lastTime, 64);
    EXPECT_FLOAT_EQ(project->time().time, 0.25f);
    EXPECT_FLOAT_EQ(project->time().tempo, 120);
    EXPECT_DOUBLE_EQ(project->scaledBeatTime, 0) << "untouched at normal speed";
    EXPECT_TRUE(std::isnan(project->lastRawBeatTime));

    project->renderTempoSpeed = 0.5f;
    project->advanceTimeBase(65, 120);  // no previous raw beat: jumps to it
    project->advanceTimeBase(67, 120);
    EXPECT_FLOAT_EQ(project->time().lastTime, 66);
    EXPECT_FLOAT_EQ(project->time().tempo, 60);
}

TEST(ProjectTest, AdvanceTakesTheFirstTwoAudioDetectors) {
    auto project = Project::create();
    project->advanceTimeBase(1, 120);  // no analysis: the audio phases stand still
    EXPECT_FLOAT_EQ(project->time().audioLowTimeStatic, 0);

    auto analysis = std::make_shared<AudioAnalysisTable>();
    analysis->setDetectors({std::make_shared<FixedBand>(1.0f), std::make_shared<FixedBand>(0.5f),
                            std::make_shared<FixedBand>(0.9f)});
    project->audioAnalysis = analysis;
    project->advanceTimeBase(2, 120);
    EXPECT_NEAR(project->time().audioLowTimeStatic, 0.01f, 1e-6);
    EXPECT_NEAR(project->time().audioHighTimeStatic, 0.005f, 1e-6);

    analysis->setDetectors({std::make_shared<FixedBand>(1.0f)});
    project->advanceTimeBase(3, 120);
    EXPECT_NEAR(project->time().audioLowTimeStatic, 0.02f, 1e-6);
    EXPECT_NEAR(project->time().audioHighTimeStatic, 0.005f, 1e-6) << "no second detector reads 0";
}

TEST(ProjectTest, ATimelineRestartClearsThePhasesBeforeTheAdvance) {
    testing::LogCapture capture;
    auto project = Project::create();
    bool restart = false;
    project->setTimelineBeatStep([&restart](double beat) { return Project::BeatStep{beat, restart}; });
    waitForRenderWrites();
    for (int beat = 47; beat <= 50; ++beat) project->advanceTimeBase(beat, 120);
    EXPECT_NEAR(project->time().constantTime, 0.4f, 1e-6);

    restart = true;
    project->advanceTimeBase(0, 120);
    EXPECT_NEAR(project->time().constantTime, 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(project->time().lastTime, 0);
    EXPECT_TRUE(capture.linesStartingWith("[GlobalTime]").empty()) << "a restart is no backward jump";

    // The step decides the beat the time base sees.
    project->setTimelineBeatStep([](double beat) { return Project::BeatStep{beat + 64, false}; });
    waitForRenderWrites();
    project->advanceTimeBase(0, 120);
    EXPECT_FLOAT_EQ(project->time().lastTime, 64);
    settle();
}

TEST(ProjectTest, GlobalValuesSeeTheGlobalLFOsOfTheSameFrame) {
    auto project = Project::create();
    ManualModSources& sources = project->modSources();
    sources.globals()[1]->setValue(0.7f);
    auto lfo = sources.addGlobalLFO();
    lfo->lfo()->setType(LFOType::ramp);
    lfo->lfo()->setMultiplier(TimeMultiplier::x64);
    auto value = sources.addGlobalValue();
    value->floatValue()->setMap(ParameterSourceData(ParameterSource::globalLFO, 0));
    settle();
    project->advanceTimeBase(65, 120);  // phase 0.25 of the bar
    testing::runFrame([&] { project->updateGlobalModulations(); });
    EXPECT_FLOAT_EQ(sources.globals()[1]->renderedValue(), 0.7f);
    EXPECT_NEAR(lfo->renderedValue(), 0.25f, 1e-5);
    EXPECT_NEAR(value->renderedValue(), 0.25f, 1e-5);
    settle();
}

TEST(ProjectTest, ModulationSourcesInTheProjectsStoredForm) {
    auto read = [](const nlohmann::json& stored) { return Project::decodeModSources(Decoder(stored).container()); };
    auto fresh = read(nlohmann::json::object());
    ASSERT_EQ(fresh->globals().size(), 8u) << "a missing key gives a new container";
    EXPECT_EQ(fresh->globals()[7]->name(), "Global 8");

    auto project = Project::create();
    project->modSources().addGlobalLFO();
    project->modSources().addForceGenerator();
    Encoder encoder;
    {
        KeyedEncodingContainer container = encoder.container();
        project->encodeModSources(container);
    }
    nlohmann::json written = encoder.takeValue();
    ASSERT_TRUE(written.contains("mod_sources"));
    auto back = read(written);
    EXPECT_EQ(back->globalLFOs().size(), 1u);
    EXPECT_EQ(back->forceGenerators().size(), 1u);

    EXPECT_THROW(read(nlohmann::json{{"mod_sources", 3}}), DecodingError) << "fails the project's reading";

    project->setModSources(back);
    EXPECT_EQ(&project->modSources(), back.get()) << "main-thread edits reach the new container at once";
    settle();
}

TEST(ProjectTest, ActiveModsAreTheUnionOfTheTracks) {
    auto project = Project::create();
    auto mappedSlot = [](ParameterSource source, int64_t channel) {
        auto payload = std::make_shared<testing::FakeRendererPayload>();
        auto value = FloatValue::create(0.5f);
        value->setMap(ParameterSourceData(source, channel));
        payload->parameters.push_back(value);
        return testing::slotWith(ISFRenderWrapper::Kind::isf, payload);
    };
    auto first = Track::create();
    first->setModules({Chain::createWithEffects({mappedSlot(ParameterSource::global, 0)})});
    auto second = Track::create();
    second->setModules({Chain::createWithEffects({mappedSlot(ParameterSource::globalSequencer, 6)})});
    project->tracks = std::vector<std::shared_ptr<Track>>{first, second};
    int announcements = 0;
    auto connection = project->objectWillChange.connect([&] { ++announcements; });
    project->refreshActiveMods();
    connection.disconnect();

    Track::Mods mods;
    mods.global1 = true;
    EXPECT_EQ(project->modSources().hasMods(), mods);
    Track::GlobalSequencers sequencers;
    sequencers.seq7 = true;
    EXPECT_EQ(project->modSources().hasGlobalSequencers(), sequencers);
    EXPECT_EQ(first->activeMods(), mods);
    EXPECT_EQ(announcements, 1);
    settle();
}

}  // namespace
}  // namespace quillora
