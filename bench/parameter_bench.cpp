// Mapping evaluation per source kind (nanoseconds per evaluation, every input table and project
// source holding a value; timeline and transport run without a timeline attached and feedback
// without a feedback stage, so those three measure their fallback), and the build of the
// project parameter index for a project of 200 tracks, each with one chain of 10 effect slots
// of 20 parameters (40,000 float entries plus the tracks' and chains' own). Figures only.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/ForceGenerator.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/ProjectParameterIndex.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ProjectIndexEntries.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/project/Project.h"
#include "model/sources/ArtNetValueTable.h"
#include "model/sources/AudioAnalysisTable.h"
#include "model/sources/AudioBandDetector.h"
#include "model/sources/OSCValueTable.h"
#include "model/sources/SoundSignalTable.h"
#include "model/sources/ZIDValueTable.h"
#include "bench/ListedParametersPayload.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/ChainMacro.h"
#include "model/values/FloatValue.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

using namespace quillora;

namespace {

struct ConstantReaders final : MappingModulatorReaders {
    float lfoValue() override { return 0.25f; }
    float sequencerValue() override { return 0.5f; }
    float loopRecorderValue() override { return 0.75f; }
};

struct Band final : AudioBandDetector {
    float currentLevel() const override { return 0.5f; }
};

struct Inputs {
    std::shared_ptr<Project> project = Project::create();
    std::shared_ptr<AudioAnalysisTable> audio = std::make_shared<AudioAnalysisTable>();
    std::shared_ptr<Chain> chain = Chain::create();
    std::shared_ptr<Track> track = Track::create();

    Inputs() {
        MainQueue::setExecutor([](std::function<void()>) {});
        audio->setDetectors({std::make_shared<Band>(), std::make_shared<Band>(), std::make_shared<Band>()});
        audio->setTonal(std::vector<float>(40, 0.5f), std::vector<float>(13, 1.0f), std::vector<float>(12, 0.5f), {});
        project->audioAnalysis = audio;
        project->soundSignals = std::make_shared<SoundSignalTable>();
        project->soundSignals->setSlots({0}, {SoundSignalTable::Signals{}});
        OSCValueTable::shared().setRawValue("/bench/osc", 0.5f);
        OSCValueTable::shared().setRawValue("/quillora/dovu/value/0", 0.5f);
        ArtNetValueTable::shared().setFrame(0, ArtNetValueTable::Frame{});
        ZIDValueTable::shared().setDeckState(0, ZIDDeckState{});
        // One of each project source and macro, so those kinds read a value rather than fall back.
        ManualModSources& sources = project->modSources();
        sources.setGlobalSequencers({std::make_shared<GlobalSequencer>("S", Sequencer::create())});
        sources.setForceGenerators({std::make_shared<ForceGenerator>("F")});
        sources.setGlobalValues({GlobalValue::create("V")});
        sources.setGlobalLFOs({GlobalLFO::create("L")});
        chain->macros = Chain::MacroList{ChainMacro::create("M")};
        track->setEnabledMacroCount(1);
        renderMutexWriteQueue().sync([] {});
    }
};

void evaluation(benchmark::State& state) {
    static Inputs inputs;
    auto kind = static_cast<ParameterSource>(state.range(0));
    ParameterSourceData mapping(kind, 0,
                                kind == ParameterSource::osc ? std::optional<std::string>("/bench/osc") : std::nullopt);
    ConstantReaders readers;
    UUID valueId = UUID::random();
    for (auto _ : state)
        benchmark::DoNotOptimize(mapping.resolveFloatValue(inputs.track.get(), inputs.project.get(), inputs.chain.get(),
                                                           valueId, 0.5f, 0.5f, readers));
    state.SetLabel(std::string(rawValue(kind)));
}

std::shared_ptr<Project> largeProject() {
    auto project = Project::create();
    std::vector<std::shared_ptr<Track>> tracks;
    for (int t = 0; t < 200; ++t) {
        Chain::EffectList slots;
        for (int e = 0; e < 10; ++e)
            slots.push_back(VideoEffect::createEffect(
                ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf,
                                          std::make_shared<bench::ListedParametersPayload>("Shader", 20, 0.5f))));
        auto track = Track::create();
        track->name = "Track " + std::to_string(t + 1);
        track->setModules({Chain::createWithEffects(std::move(slots))});
        tracks.push_back(std::move(track));
    }
    project->tracks = std::move(tracks);
    renderMutexWriteQueue().sync([] {});
    return project;
}

void indexBuild(benchmark::State& state) {
    MainQueue::setExecutor([](std::function<void()>) {});
    auto project = largeProject();
    size_t entries = 0;
    for (auto _ : state) {
        ProjectParameterIndex index = ProjectIndexEntries::buildIndex(*project);
        entries = index.entries.size();
        benchmark::DoNotOptimize(index);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void walkOnly(benchmark::State& state) {
    MainQueue::setExecutor([](std::function<void()>) {});
    auto project = largeProject();
    for (auto _ : state) benchmark::DoNotOptimize(ProjectIndexEntries::entries(*project));
}

}  // namespace

BENCHMARK(evaluation)->DenseRange(0, parameterSourceCount - 1)->Unit(benchmark::kNanosecond);
BENCHMARK(indexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(walkOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
