// Encode and decode of 10,000 small records through the coding helper, in MB/s of JSON text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/coding/JSONCoding.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

struct Record {
    UUID id;
    std::string name;
    float value = 0;
    double time = 0;
    int32_t index = 0;
    bool enabled = false;
    std::vector<float> range;
    std::optional<std::string> note;

    static Record decode(const Decoder& decoder) {
        auto container = decoder.container();
        Record record;
        record.id = container.decode<UUID>("id");
        record.name = container.decode<std::string>("name");
        record.value = container.decode<float>("value");
        record.time = container.decode<double>("time");
        record.index = container.decode<int32_t>("index");
        record.enabled = container.decode<bool>("enabled");
        record.range = container.decode<std::vector<float>>("range");
        record.note = container.decodeIfPresent<std::string>("note");
        return record;
    }
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("id", id);
        container.encode("name", name);
        container.encode("value", value);
        container.encode("time", time);
        container.encode("index", index);
        container.encode("enabled", enabled);
        container.encode("range", range);
        container.encodeIfPresent("note", note);
    }
};

std::vector<Record> makeRecords() {
    std::vector<Record> records(10000);
    for (size_t i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        record.id = UUID::initNameBased(UUID(), std::to_string(i));
        record.name = "parameter " + std::to_string(i);
        record.value = static_cast<float>(i) * 0.37f;
        record.time = static_cast<double>(i) / 7.0;
        record.index = static_cast<int32_t>(i);
        record.enabled = i % 3 == 0;
        record.range = {0.0f, 1.0f, static_cast<float>(i % 10) * 0.1f};
        if (i % 5 == 0) record.note = "note";
    }
    return records;
}

const std::vector<Record>& records() {
    static const std::vector<Record> shared = makeRecords();
    return shared;
}

void encodeToBytesBenchmark(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = encodeToBytes(records());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void decodeFromBytesBenchmark(benchmark::State& state) {
    std::string text = encodeToBytes(records());
    for (auto _ : state) {
        auto decoded = decodeFromBytes<std::vector<Record>>(text);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

// The helper's own share, without parsing and printing text.
void encodeToJSONBenchmark(benchmark::State& state) {
    size_t bytes = encodeToBytes(records()).size();
    for (auto _ : state) {
        nlohmann::json json = encodeToJSON(records());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void decodeFromJSONBenchmark(benchmark::State& state) {
    std::string text = encodeToBytes(records());
    nlohmann::json json = parseJSON(text);
    for (auto _ : state) {
        auto decoded = decodeFromJSON<std::vector<Record>>(json);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

void resilientDecodeFromJSONBenchmark(benchmark::State& state) {
    std::string text = encodeToBytes(records());
    nlohmann::json json = parseJSON(text);
    for (auto _ : state) {
        auto decoded = compactResilient(decodeFromJSON<std::vector<Resilient<Record>>>(json));
        benchmark::DoNotOptimize(decoded.values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

BENCHMARK(encodeToBytesBenchmark)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeFromBytesBenchmark)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeToJSONBenchmark)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeFromJSONBenchmark)->Unit(benchmark::kMillisecond);
BENCHMARK(resilientDecodeFromJSONBenchmark)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora

BENCHMARK_MAIN();
