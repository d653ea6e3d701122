// One frame of a timed snapshot fade over 2,000 stored parameters (10 effect slots of 200 float
// parameters each, every one moving), held half-way so that it never ends: time per frame and
// heap allocations per frame (the value writes' own posts to the main queue included). Figures only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/global/RenderMutex.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "bench/ListedParametersPayload.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Out of line, so that the compiler does not pair the free below with the new it inlined.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

using namespace quillora;

namespace {

void fadeFrame(benchmark::State& state) {
    MainQueue::setExecutor([](std::function<void()>) {});
    constexpr int slotCount = 10;
    constexpr int parametersPerSlot = 200;
    Chain::EffectList slots;
    for (int s = 0; s < slotCount; ++s)
        slots.push_back(VideoEffect::createEffect(
            ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, std::make_shared<bench::ListedParametersPayload>(
                                                                       "Shader", parametersPerSlot, 0.0f))));
    auto chain = Chain::createWithEffects(slots);
    auto manager = chain->stateSnapshotManager.get();
    renderMutexWriteQueue().sync([] {});

    RenderClock::setFixedTimeForTesting(100);
    manager->captureSnapshot(0, *chain);
    auto snapshot = manager->slots()[0];
    for (auto& [key, effect] : snapshot->effectStates)
        for (auto& parameter : effect.parameters) parameter.value = EffectParameterState::Value::Float{1.0f};
    manager->fadeDuration()->setInputValue(2 / 5.0f);
    manager->recallSnapshot(snapshot, *chain);
    renderMutexWriteQueue().sync([] {});
    // Half-way through a two-second fade, for as long as the benchmark runs.
    RenderClock::setFixedTimeForTesting(101);

    // As on the render thread: inside a pass under the render mutex, where value writes apply at once.
    long long before = allocations.load();
    {
        std::lock_guard frame(renderMutex());
        beginRenderPass();
        for (auto _ : state) manager->advanceFade(*chain);
        endRenderPass();
    }
    long long after = allocations.load();
    state.counters["parameters"] = slotCount * parametersPerSlot;
    state.counters["allocations/frame"] =
        static_cast<double>(after - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    RenderClock::setFixedTimeForTesting(-1);
}

}  // namespace

BENCHMARK(fadeFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
