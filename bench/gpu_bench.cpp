// GPU layer costs on the headless family context (Mesa llvmpipe here): pool allocation and
// release, buffer copies at 1920x1080, and read-backs. Each GPU case waits for the GPU to finish,
// so the figures are whole costs, not submission costs.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/gpu/BufferCopier.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/PixelStreamer.h"
#include "platform/gpu/Texture.h"

using namespace quillora::gpu;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr std::chrono::seconds finishTimeout{30};

bool ready(benchmark::State& state) {
    if (ContextFamily::ensureCurrent()) return true;
    state.SkipWithError(("OpenGL unavailable: " + ContextFamily::errorDescription()).c_str());
    return false;
}

std::shared_ptr<ImageBuffer> filled(BufferPool& pool, PixelFormat format) {
    auto buffer = pool.alloc(width, height, format);
    const float grey[4] = {0.5f, 0.25f, 0.75f, 1.0f};
    glClearTexImage(buffer->textureId(), 0, GL_RGBA, GL_FLOAT, grey);
    buffer->markProduced();
    return buffer;
}

void BM_PoolAllocReleaseRecycled(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    pool.allocBuffer(width, height).reset();
    for (auto _ : state) {
        auto buffer = pool.allocBuffer(width, height);
        benchmark::DoNotOptimize(buffer.get());
    }
}
BENCHMARK(BM_PoolAllocReleaseRecycled);

void BM_PoolAllocFresh(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    for (auto _ : state) {
        auto buffer = pool.allocBuffer(width, height);
        benchmark::DoNotOptimize(buffer.get());
        state.PauseTiming();
        buffer.reset();
        pool.purge();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PoolAllocFresh);

void BM_CopierCopy(benchmark::State& state) {
    if (!ready(state)) return;
    auto format = static_cast<PixelFormat>(state.range(0));
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    BufferCopier copier(ContextFamily::root(), GLPixelFormat{});
    auto source = filled(pool, format);
    auto destination = pool.alloc(width, height, format);
    for (auto _ : state) {
        copier.copy(*source, *destination);
        destination->waitUntilReadableOnClient(finishTimeout);
    }
    state.SetLabel(std::string(pixelFormatName(format)) + " 1920x1080");
}
BENCHMARK(BM_CopierCopy)
    ->Arg(static_cast<int>(PixelFormat::RGBA8))
    ->Arg(static_cast<int>(PixelFormat::RGBA16F))
    ->Unit(benchmark::kMillisecond);

void BM_CopierSizeVariantCopyTo720p(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    BufferCopier copier(ContextFamily::root(), GLPixelFormat{});
    auto source = filled(pool, PixelFormat::RGBA8);
    auto destination = pool.allocBuffer(1280, 720);
    for (auto _ : state) {
        copier.sizeVariantCopy(*source, *destination);
        destination->waitUntilReadableOnClient(finishTimeout);
    }
}
BENCHMARK(BM_CopierSizeVariantCopyTo720p)->Unit(benchmark::kMillisecond);

void BM_CopierBlackFrame(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    BufferCopier copier(ContextFamily::root(), GLPixelFormat{});
    auto destination = pool.allocBuffer(width, height);
    for (auto _ : state) {
        copier.copyBlackFrame(*destination);
        destination->waitUntilReadableOnClient(finishTimeout);
    }
}
BENCHMARK(BM_CopierBlackFrame)->Unit(benchmark::kMillisecond);

void BM_ReadPixels(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    auto source = filled(pool, PixelFormat::RGBA8);
    for (auto _ : state) {
        auto pixels = source->texture().readPixels();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * width * height * 4);
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

void BM_StreamerReadback(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    auto source = filled(pool, PixelFormat::RGBA8);
    PixelStreamer streamer;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (auto _ : state) {
        streamer.setNextBufferForStream(source);
        if (!streamer.copyFromStreamToRawData(bgra.data(), width, height)) {
            state.SkipWithError("read-back failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * width * height * 4);
}
BENCHMARK(BM_StreamerReadback)->Unit(benchmark::kMillisecond);

// One frame of latency, as a caller that collects the previous frame's read-back each frame.
void BM_StreamerReadbackPipelined(benchmark::State& state) {
    if (!ready(state)) return;
    BufferPool pool(ContextFamily::root(), GLPixelFormat{});
    auto source = filled(pool, PixelFormat::RGBA8);
    PixelStreamer streamer;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    streamer.setNextBufferForStream(source);
    for (auto _ : state) {
        streamer.setNextBufferForStream(source);
        streamer.copyFromStreamToRawData(bgra.data(), width, height);
    }
    state.SetBytesProcessed(state.iterations() * width * height * 4);
}
BENCHMARK(BM_StreamerReadbackPipelined)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
