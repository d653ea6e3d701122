// A project of 16 tracks × 4 chains × 8 slots: the save snapshot (aim: ≤ 50 ms) and the read
// of its document (aim: ≤ 300 ms). The slots carry shader records of eight inputs each, kept as
// stored here (no shader library is loaded), with the slots' own values real. Each run also
// checks that a second save of the read project writes the same bytes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/project/ProjectFolder.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace {

using namespace quillora;

nlohmann::json shaderSlot(int track, int chain, int slot) {
    nlohmann::json parameters = nlohmann::json::array();
    for (int i = 0; i < 8; ++i)
        parameters.push_back({{"name", "p" + std::to_string(i)}, {"value", 0.125 * i}, {"min", 0.0}, {"max", 1.0}});
    std::string name = "Shader " + std::to_string(track) + "-" + std::to_string(chain) + "-" + std::to_string(slot);
    return {{"is_enabled", true},
            {"renderer", {{"isf", {{"_0", {{"parameters", parameters}, {"isf_source", {{"bundled", {{"_0", name}}}}}}}}}}}};
}

std::string projectDocument() {
    nlohmann::json tracks = nlohmann::json::array();
    for (int t = 0; t < 16; ++t) {
        nlohmann::json chains = nlohmann::json::array();
        for (int c = 0; c < 4; ++c) {
            nlohmann::json slots = nlohmann::json::array();
            for (int s = 0; s < 8; ++s) slots.push_back(shaderSlot(t, c, s));
            chains.push_back({{"name", "Chain " + std::to_string(c)}, {"video_effects", slots}});
        }
        tracks.push_back({{"name", "Track " + std::to_string(t)}, {"modules", chains}});
    }
    return dumpJSON(nlohmann::json{{"tracks", tracks}, {"bpm", 128.0}, {"format_version", 3}});
}

void settle() {
    renderMutexWriteQueue().sync([] {});
    MainQueue::drain();
}

void saveSnapshot(benchmark::State& state) {
    auto project = decodeFromBytes<std::shared_ptr<Project>>(projectDocument());
    settle();
    for (auto _ : state) {
        ProjectSaveSnapshot snapshot = ProjectFolder::makeSaveSnapshot(*project);
        benchmark::DoNotOptimize(snapshot.document.data());
    }
    std::string first = ProjectFolder::makeSaveSnapshot(*project).document;
    auto again = decodeFromBytes<std::shared_ptr<Project>>(first);
    settle();
    if (ProjectFolder::makeSaveSnapshot(*again).document != first) state.SkipWithError("a second save wrote other bytes");
    state.counters["document_bytes"] = static_cast<double>(first.size());
}

void decodeDocument(benchmark::State& state) {
    std::string document = ProjectFolder::makeSaveSnapshot(*decodeFromBytes<std::shared_ptr<Project>>(projectDocument())).document;
    settle();
    for (auto _ : state) {
        auto project = decodeFromBytes<std::shared_ptr<Project>>(document);
        benchmark::DoNotOptimize(project.get());
        state.PauseTiming();
        project.reset();
        settle();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(saveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeDocument)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
