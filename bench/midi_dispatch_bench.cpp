// Dispatch of received MIDI control changes: 10,000 messages spread over 500 mapped
// controllers (channel × controller), through the module's fast step into a manager whose
// fast path looks the controller up and stores the value under its lock. Figures only; the
// aim is at most 5 µs per event and no main-queue work while nothing is learning. The
// counter "mainPosts" is the number of main-queue steps the run created per message batch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "model/project/Project.h"
#include "model/sources/MIDIEvent.h"
#include "model/sources/MIDIModule.h"
#include "model/sources/MIDIParameterMappings.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/uuid/UUID.h"

using namespace quillora;

namespace {

// The fast path of a manager: mapped parameters by (channel, controller), their latest values.
class TableManager final : public MIDIParameterMappings {
public:
    explicit TableManager(size_t mappings) {
        for (size_t i = 0; i < mappings; ++i) {
            uint16_t key = static_cast<uint16_t>((i % 16) << 7 | (i / 16) % 128);
            byController_[key].push_back(UUID::random());
        }
    }
    void receiveControlChange(uint8_t controller, uint8_t channel, uint8_t, float unit) override {
        auto found = byController_.find(static_cast<uint16_t>(channel << 7 | controller));
        if (found == byController_.end()) return;
        std::lock_guard lock(ccLock_);
        for (const UUID& id : found->second) values_[id] = unit;
    }
    bool needsMainActorForCC() const override { return learning; }
    bool learning = false;

private:
    std::unordered_map<uint16_t, std::vector<UUID>> byController_;
    std::mutex ccLock_;
    std::unordered_map<UUID, float> values_;
};

void dispatch(benchmark::State& state, bool learning) {
    auto project = Project::create();
    auto manager = std::make_shared<TableManager>(500);
    manager->learning = learning;
    project->setMidiManager(manager);
    auto module = MIDIModule::create();
    module->setProject(project);
    std::vector<MIDIEvent> events;
    for (size_t i = 0; i < 10'000; ++i) {
        size_t mapping = i % 500;
        uint8_t bytes[3] = {static_cast<uint8_t>(0xB0 | (mapping % 16)), static_cast<uint8_t>((mapping / 16) % 128),
                            static_cast<uint8_t>(i % 128)};
        events.push_back(MIDIEvent::fromBytes(bytes, 3));
    }
    int64_t posts = 0;
    for (auto _ : state) {
        for (const MIDIEvent& event : events) module->handleIncomingEvent(event);
        state.PauseTiming();
        posts += MainQueue::drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
    state.counters["mainPosts"] = benchmark::Counter(static_cast<double>(posts) / static_cast<double>(state.iterations()));
    state.counters["perEvent"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(events.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ControlChangesFastPath(benchmark::State& state) { dispatch(state, false); }
void BM_ControlChangesWhileLearning(benchmark::State& state) { dispatch(state, true); }

}  // namespace

BENCHMARK(BM_ControlChangesFastPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlChangesWhileLearning)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
