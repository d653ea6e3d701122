// One frame of a project's modulation sources on the render thread: 64 LFOs (every waveform,
// synced and free-running), 16 step sequencers, 16 sequencers shaped by their ADSR envelopes and
// 8 force generators, with the time base advanced as the project does each frame. Figures
// only, in microseconds per frame; each part is also measured on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

#include "model/global/RenderMutex.h"
#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/ForceGenerator.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/Sequencer.h"
#include "model/project/Project.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

using namespace quillora;

namespace {

struct Sources {
    std::vector<std::shared_ptr<LFOSlave>> lfos;
    std::vector<std::shared_ptr<Sequencer>> sequencers;
    std::vector<std::shared_ptr<Sequencer>> envelopes;
    std::vector<std::unique_ptr<ForceGenerator>> forces;
};

std::shared_ptr<Sequencer> makeSequencer(int index, bool envelope) {
    auto sequencer = Sequencer::create();
    sequencer->setActiveSteps(8 + index % 9);
    sequencer->setMultiplier(index % 2 ? TimeMultiplier::x1024 : TimeMultiplier::x512);
    for (size_t step = 0; step < sequencer->stepValues().size(); ++step)
        sequencer->stepValues()[step]->setValue((step + index) % 3 == 0 ? 1.0f : 0.25f * static_cast<float>(step % 4));
    sequencer->stepValues()[3]->setCondition(TrigCondition::probability(0.5f));
    if (envelope) {
        sequencer->envelope().setEnabled(true);
        sequencer->gateLength().setInputValue(0.5f);
    }
    return sequencer;
}

Sources makeSources(int lfos, int sequencers, int envelopes, int forces) {
    Sources sources;
    for (int i = 0; i < lfos; ++i) {
        auto lfo = LFOSlave::create(allLFOTypes[i % std::size(allLFOTypes)]);
        lfo->setMultiplier(allTimeMultipliers[1 + i % 13]);
        if (i % 8 == 7) lfo->setClockMode(LFOClockMode::free);
        sources.lfos.push_back(std::move(lfo));
    }
    for (int i = 0; i < sequencers; ++i) sources.sequencers.push_back(makeSequencer(i, false));
    for (int i = 0; i < envelopes; ++i) sources.envelopes.push_back(makeSequencer(i, true));
    for (int i = 0; i < forces; ++i) {
        auto generator = std::make_unique<ForceGenerator>("Force " + std::to_string(i + 1));
        generator->applyPreset(allForceGeneratorPresets[i % std::size(allForceGeneratorPresets)]);
        sources.forces.push_back(std::move(generator));
    }
    // Settle the settings' thread copies before the first frame.
    renderQueue().sync([] {});
    renderMutexWriteQueue().sync([] {});
    return sources;
}

void runSequencer(Sequencer& sequencer, Project& project) {
    sequencer.updateInputs(&project);
    float t = project.time().value(sequencer.timeWrapper().source);
    sequencer.setLastOutput(sequencer.evaluate(t, project.renderFrame) * sequencer.amount()->renderedValue());
}

void frame(benchmark::State& state, int lfos, int sequencers, int envelopes, int forces) {
    // Interface updates posted by the frames are dropped: nobody draws them here.
    MainQueue::setExecutor([](std::function<void()>) {});
    auto project = Project::create();
    Sources sources = makeSources(lfos, sequencers, envelopes, forces);
    std::lock_guard lock(renderMutex());
    beginRenderPass();
    for (auto _ : state) {
        ++project->renderFrame;
        project->time().update(static_cast<float>(project->renderFrame) * 0.05f, 120, 0.3f, 0.6f);
        for (const auto& lfo : sources.lfos)
            benchmark::DoNotOptimize(lfo->evaluate(project->time().value(lfo->timeWrapper().source)));
        for (const auto& sequencer : sources.sequencers) runSequencer(*sequencer, *project);
        for (const auto& sequencer : sources.envelopes) runSequencer(*sequencer, *project);
        for (const auto& generator : sources.forces) generator->step(nullptr, project.get(), 1.0f / 60);
    }
    endRenderPass();
}

}  // namespace

BENCHMARK_CAPTURE(frame, projectModulation, 64, 16, 16, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, lfosOnly, 64, 0, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, sequencersOnly, 0, 16, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, envelopesOnly, 0, 0, 16, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, forceGeneratorsOnly, 0, 0, 0, 8)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
