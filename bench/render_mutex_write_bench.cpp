// Cost of one render-side write: inside a frame (plain assignment path), posted from the main
// thread (never waits), and from a background thread outside a frame (takes the mutex).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"

using namespace quillora;

namespace {

int renderSideValue = 0;

void insideFrame(benchmark::State& state) {
    std::lock_guard frame(renderMutex());
    beginRenderPass();
    int i = 0;
    for (auto _ : state) renderMutexWrite([&] { renderSideValue = ++i; });
    endRenderPass();
    benchmark::DoNotOptimize(renderSideValue);
}
BENCHMARK(insideFrame);

void postedFromMainThread(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        renderMutexWrite([&] { renderSideValue = ++i; });
        if (i % 4096 == 0) {
            state.PauseTiming();
            renderMutexWriteQueue().sync([] {});
            state.ResumeTiming();
        }
    }
    renderMutexWriteQueue().sync([] {});
}
BENCHMARK(postedFromMainThread);

void backgroundThreadOutsideFrame(benchmark::State& state) {
    // The benchmark body runs on the main thread; measure from a worker and report its time.
    for (auto _ : state) {
        state.PauseTiming();
        constexpr int writes = 100000;
        std::atomic<int64_t> nanoseconds{0};
        std::thread worker([&] {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < writes; ++i) renderMutexWrite([i] { renderSideValue = i; });
            nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        });
        worker.join();
        state.SetIterationTime(static_cast<double>(nanoseconds.load()) / 1e9 / writes);
        state.ResumeTiming();
    }
}
BENCHMARK(backgroundThreadOutsideFrame)->UseManualTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
