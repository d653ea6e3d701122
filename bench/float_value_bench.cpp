// Frame evaluation of float values (nanoseconds per value) with the mappings the render thread
// meets most: unmapped, mapped to their own LFO, mapped to an LFO through a combine layer, and
// mapped to an OSC address with a shaper; and the stored form of 10,000 mapped parameters
// written and read back (bytes per second). Figures only; the aim is at most 50 ns per value.
// Each count is run three times: 10,000 values (over a hundred megabytes of value objects, so a
// frame waits on memory and on address translation), 1,000 values (which mostly stay in the
// shared cache) and 100 values (whose hot lines stay in the core's own caches: the cost of the
// evaluation itself).
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/project/Project.h"
#include "model/sources/OSCValueTable.h"
#include "model/values/CombineLayer.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

using namespace quillora;

namespace {

constexpr int storedValueCount = 10'000;

enum class Kind { unmapped, lfo, lfoWithLayer, osc };

std::vector<std::shared_ptr<FloatValue>> makeValues(Kind kind, int valueCount) {
    std::vector<std::shared_ptr<FloatValue>> values;
    values.reserve(valueCount);
    for (int i = 0; i < valueCount; ++i) {
        auto value = FloatValue::create(static_cast<float>(i % 100) / 100);
        switch (kind) {
            case Kind::unmapped: break;
            case Kind::lfo: value->setMap(ParameterSourceData(ParameterSource::lfo, 0)); break;
            case Kind::lfoWithLayer:
                value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
                value->addCombineLayer(CombineOp::multiply, FloatValue::create(0.8f));
                break;
            case Kind::osc:
                value->setMap(ParameterSourceData(ParameterSource::osc, 0, "/bench/" + std::to_string(i % 64)));
                break;
        }
        values.push_back(std::move(value));
    }
    renderMutexWriteQueue().sync([] {});
    return values;
}

void frameEvaluation(benchmark::State& state, Kind kind) {
    // Interface updates posted by the frames are dropped: nobody draws them here.
    MainQueue::setExecutor([](std::function<void()>) {});
    for (int i = 0; i < 64; ++i) OSCValueTable::shared().setRawValue("/bench/" + std::to_string(i), 0.5f);
    auto project = Project::create();
    const auto valueCount = static_cast<int>(state.range(0));
    auto values = makeValues(kind, valueCount);
    std::lock_guard frame(renderMutex());
    beginRenderPass();
    for (auto _ : state) {
        ++project->renderFrame;
        project->time().update(static_cast<float>(project->renderFrame) * 0.05f, 120, 0, 0);
        FloatValue::updateAllForFrame(values, nullptr, project.get(), nullptr);
    }
    endRenderPass();
    state.SetItemsProcessed(state.iterations() * valueCount);
    // Seconds per value, printed with its SI prefix ("25n" is 25 ns).
    state.counters["per_value"] =
        benchmark::Counter(valueCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void storedForm(benchmark::State& state, bool encode) {
    auto values = makeValues(Kind::lfoWithLayer, storedValueCount);
    std::string bytes = encodeToBytes(values);
    for (auto _ : state) {
        if (encode) {
            benchmark::DoNotOptimize(encodeToBytes(values));
        } else {
            benchmark::DoNotOptimize(decodeFromBytes<std::vector<std::shared_ptr<FloatValue>>>(bytes));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void valueCounts(benchmark::internal::Benchmark* run) {
    run->Arg(10'000)->Arg(1'000)->Arg(100)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(frameEvaluation, unmapped, Kind::unmapped)->Apply(valueCounts);
BENCHMARK_CAPTURE(frameEvaluation, lfo, Kind::lfo)->Apply(valueCounts);
BENCHMARK_CAPTURE(frameEvaluation, lfoWithCombineLayer, Kind::lfoWithLayer)->Apply(valueCounts);
BENCHMARK_CAPTURE(frameEvaluation, osc, Kind::osc)->Apply(valueCounts);
BENCHMARK_CAPTURE(storedForm, encode, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(storedForm, decode, false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
