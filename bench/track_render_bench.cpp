// Track frame render, headless. Figures only, never a test.
//  tracksFrame: 16 tracks x 2 chains x 8 pass-through shader slots at 64x64, every slot's dry/wet
//    mapped to an LFO, one 200-parameter snapshot fade held half-way: median CPU time of the
//    rendering thread per frame (GPU work finished each frame) and heap allocations per frame in
//    steady state (on llvmpipe the rendering thread's CPU time includes the driver's own work).
//    Fixed iteration counts keep a run to a few seconds. With QUILLORA_BENCH_TRACE=1 the call stacks of one steady frame's allocations
//    are printed (raw addresses; resolve them with addr2line -f -C -e <this program>).
//  fullHDSlots: 4 pass-through slots and the track blend at 1920x1080 next to the same five passes
//    drawn with bare GL, alternating frame by frame, glFinish in both: median ms and the ratio.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <execinfo.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "bench/ListedParametersPayload.h"
#include "model/track/RendererPayload.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/LFOSlave.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/ISFMixer.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/Texture.h"
#include "render/isf/BundledShaders.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/isf/RenderPayloads.h"
#include "render/kit/ISFRenderKit.h"
#include "bench/RenderBenchSupport.h"
#include "render/track/TrackRenderer.h"

namespace {

using quillora::bench::kFullScreenVertex;
using quillora::bench::median;
using quillora::bench::patternImage;
using quillora::bench::prepareGL;
using quillora::bench::settle;
using quillora::bench::sourceShaders;
using quillora::bench::wallSeconds;

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};
thread_local long long threadAllocations = 0;

// Call stacks of the allocations of one traced frame, kept in static storage (no heap).
constexpr int kTraceDepth = 14;
constexpr int kTraceCapacity = 4096;
std::array<std::array<void*, kTraceDepth>, kTraceCapacity> traces;
std::array<int, kTraceCapacity> traceDepths;
std::atomic<int> traceCount{0};
thread_local bool tracing = false;
thread_local bool insideTrace = false;

void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed)) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    if (tracing && !insideTrace) {
        int slot = traceCount.fetch_add(1, std::memory_order_relaxed);
        if (slot < kTraceCapacity) {
            insideTrace = true;
            traceDepths[static_cast<size_t>(slot)] = backtrace(traces[static_cast<size_t>(slot)].data(), kTraceDepth);
            insideTrace = false;
        }
    }
}

}  // namespace

// Out of line, so that the compiler does not pair the free below with the new it inlined.
[[gnu::noinline]] void* operator new(std::size_t size) {
    noteAllocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    noteAllocation();
    std::size_t step = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(step, (std::max<std::size_t>(size, 1) + step - 1) / step * step))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

using namespace quillora;
namespace fs = std::filesystem;
using Image = std::shared_ptr<gpu::ImageBuffer>;

namespace {

const char* kPassShader = R"(/*{"ISFVSN": "2", "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage); }
)";

double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The bundled shaders of the source tree plus the two pass-through filters, in a folder of its own.
struct ShaderFolder {
    std::optional<TemporaryFolder> folder;
    bool ok = false;

    ShaderFolder() {
        auto made = TemporaryFolder::make("trackbench");
        if (!made.ok()) return;
        folder.emplace(made.take());
        std::error_code error;
        fs::copy(sourceShaders(), folder->path(), fs::copy_options::recursive, error);
        if (error) return;
        std::ofstream(folder->path() / "Pass.fs") << kPassShader;
        BundledShaders::setFolder(folder->path());
        ok = true;
    }
    ~ShaderFolder() { BundledShaders::setFolder(std::nullopt); }
};

std::shared_ptr<VideoEffect> passSlot(const char* shader) {
    auto slot = VideoEffect::createEffect(
        ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, ISFSceneWrapper::initBundled(shader)));
    slot->mixer()->dryWet()->applyValue(1.0f);
    return slot;
}

std::shared_ptr<Track> trackOf(std::vector<std::shared_ptr<Chain>> chains, ISFMixer::BlendMode mode) {
    auto track = Track::create(std::move(chains), false, false);
    track->mixer()->blendMode = mode;
    track->mixer()->refreshActiveBlendMode();
    track->fader()->setManualSmoothing(0);
    track->fader()->applyValue(1.0f);
    return track;
}

void printTraces() {
    int count = std::min(traceCount.load(), kTraceCapacity);
    std::fprintf(stderr, "%d allocations traced in one steady frame\n", count);
    for (int i = 0; i < count; ++i) {
        std::fprintf(stderr, "-- allocation %d\n", i);
        backtrace_symbols_fd(traces[static_cast<size_t>(i)].data(), traceDepths[static_cast<size_t>(i)], 2);
    }
}

void tracksFrame(benchmark::State& state) {
    if (!prepareGL(state)) return;
    ShaderFolder shaders;
    if (!shaders.ok) {
        state.SkipWithError("no temporary folder");
        return;
    }
    registerRenderPayloads();
    ISFRenderKit::sharedBufferPool();
    constexpr int kTracks = 16, kChains = 2, kSlots = 8, kSide = 64, kFadedParameters = 200;
    auto project = Project::create();
    RenderSize size;
    size.setCustomSize(kSide, kSide);

    std::vector<std::shared_ptr<Track>> tracks;
    for (int t = 0; t < kTracks; ++t) {
        std::vector<std::shared_ptr<Chain>> chains;
        for (int c = 0; c < kChains; ++c) {
            Chain::EffectList slots;
            for (int s = 0; s < kSlots; ++s) {
                auto slot = passSlot("Pass");
                auto dryWet = slot->mixer()->dryWet();
                dryWet->setLfo(LFOSlave::create(LFOType::sine));
                dryWet->setMap(ParameterSourceData(ParameterSource::lfo, 0));
                slots.push_back(std::move(slot));
            }
            // The scene wrapper does not list its inputs for the snapshot bank, so the fade's
            // parameters sit in a slot of their own that draws nothing.
            if (t == 0 && c == 0)
                slots.push_back(VideoEffect::createEffect(ISFRenderWrapper::payload(
                    ISFRenderWrapper::Kind::isf,
                    std::make_shared<bench::ListedParametersPayload>("Faded", kFadedParameters, 0.0f))));
            chains.push_back(Chain::createWithEffects(slots));
        }
        tracks.push_back(trackOf(std::move(chains), ISFMixer::BlendMode::mix));
    }
    settle();
    Image background = patternImage(kSide, kSide);
    double now = 101.0;
    auto frame = [&] {
        now += 1.0 / 60.0;
        Image result = TrackRenderer::renderTracks(*project, tracks, background, nullptr, size, now);
        benchmark::DoNotOptimize(result.get());
        glFinish();
    };
    // Warm-up: shader builds (the slots' parameters come with them), buffer pools, blend scenes.
    for (int i = 0; i < 30; ++i) {
        {
            std::lock_guard lock(renderMutex());
            beginRenderPass();
            frame();
            endRenderPass();
        }
        settle();
    }

    // The fade: every stored parameter of the first chain's bank moves from 0 to 1 over two
    // seconds, and the clock of the fade stays half-way through it.
    RenderClock::setFixedTimeForTesting(100);
    auto chain = tracks[0]->modules()[0];
    auto manager = chain->stateSnapshotManager.get();
    manager->captureSnapshot(0, *chain);
    auto snapshot = manager->slots()[0];
    int faded = 0;
    for (auto& [key, effect] : snapshot->effectStates)
        for (auto& parameter : effect.parameters) {
            parameter.value = EffectParameterState::Value::Float{1.0f};
            ++faded;
        }
    manager->fadeDuration()->setInputValue(2 / 5.0f);
    manager->recallSnapshot(snapshot, *chain);
    settle();
    RenderClock::setFixedTimeForTesting(101);
    // Interface updates posted by the frames are dropped: nobody draws them here.
    MainQueue::setExecutor([](std::function<void()>) {});

    std::vector<double> cpu, wall;
    cpu.reserve(static_cast<size_t>(state.max_iterations));
    wall.reserve(static_cast<size_t>(state.max_iterations));
    long long before = 0, threadBefore = 0;
    {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        for (int i = 0; i < 30; ++i) frame();
        if (std::getenv("QUILLORA_BENCH_TRACE")) {
            counting = true;
            tracing = true;
            frame();
            tracing = false;
            counting = false;
        }
        before = allocations.load();
        threadBefore = threadAllocations;
        counting = true;
        for (auto _ : state) {
            double cpuStart = threadCPUSeconds(), wallStart = wallSeconds();
            frame();
            cpu.push_back(threadCPUSeconds() - cpuStart);
            wall.push_back(wallSeconds() - wallStart);
        }
        counting = false;
        endRenderPass();
    }
    double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms_median"] = median(cpu) * 1e3;
    state.counters["wall_ms_median"] = median(wall) * 1e3;
    state.counters["allocs/frame"] = static_cast<double>(allocations.load() - before) / frames;
    state.counters["allocs/frame_render_thread"] = static_cast<double>(threadAllocations - threadBefore) / frames;
    state.counters["faded_parameters"] = faded;
    state.counters["slots"] = kTracks * kChains * kSlots;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (std::getenv("QUILLORA_BENCH_TRACE")) printTraces();
    MainQueue::setExecutor(nullptr);
    RenderClock::setFixedTimeForTesting(-1);
}

// Bare GL: a full-screen triangle sampling the previous texture, and a 50% mix of two.
const char* kCopy = R"(#version 450 core
in vec2 uv;
layout(binding = 0) uniform sampler2D source;
out vec4 colour;
void main() { colour = texture(source, uv); }
)";
const char* kMix = R"(#version 450 core
in vec2 uv;
layout(binding = 0) uniform sampler2D top;
layout(binding = 1) uniform sampler2D bottom;
out vec4 colour;
void main() { colour = mix(texture(bottom, uv), texture(top, uv), 0.5); }
)";

class BarePasses {
public:
    BarePasses(int width, int height) : width_(width), height_(height) {
        auto copy = gpu::Program::build(kFullScreenVertex, kCopy);
        auto mix = gpu::Program::build(kFullScreenVertex, kMix);
        if (!copy || !mix) return;
        copy_ = copy.take();
        mix_ = mix.take();
        for (auto& target : targets_)
            target = std::make_unique<gpu::Texture>(std::move(*gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8)));
        ok_ = true;
    }
    bool ok() const { return ok_; }

    void frame(const gpu::Texture& input, const gpu::Texture& base) {
        glBindVertexArray(gpu::ContextObjects::emptyVertexArray());
        glViewport(0, 0, width_, height_);
        glUseProgram(copy_.id());
        const gpu::Texture* previous = &input;
        for (size_t pass = 0; pass < 4; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*targets_[pass]));
            glBindTextureUnit(0, previous->id());
            glDrawArrays(GL_TRIANGLES, 0, 3);
            previous = targets_[pass].get();
        }
        glUseProgram(mix_.id());
        glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*targets_[4]));
        glBindTextureUnit(0, previous->id());
        glBindTextureUnit(1, base.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    }

private:
    int width_, height_;
    gpu::Program copy_, mix_;
    std::array<std::unique_ptr<gpu::Texture>, 5> targets_;
    bool ok_ = false;
};

void fullHDSlots(benchmark::State& state) {
    if (!prepareGL(state)) return;
    ShaderFolder shaders;
    if (!shaders.ok) {
        state.SkipWithError("no temporary folder");
        return;
    }
    registerRenderPayloads();
    ISFRenderKit::sharedBufferPool();
    constexpr int kWidth = 1920, kHeight = 1080;
    auto project = Project::create();
    RenderSize size;
    size.setCustomSize(kWidth, kHeight);
    Chain::EffectList slots;
    for (int s = 0; s < 4; ++s) slots.push_back(passSlot("Pass"));
    auto chain = Chain::createWithEffects(slots);
    // A half-way fader makes the track blend read both images, as the bare mix pass does.
    auto track = trackOf({chain}, ISFMixer::BlendMode::mix);
    track->fader()->applyValue(0.5f);
    settle();
    MainQueue::setExecutor([](std::function<void()>) {});

    BarePasses bare(kWidth, kHeight);
    if (!bare.ok()) {
        state.SkipWithError("bare GL programs failed");
        return;
    }
    Image input = patternImage(kWidth, kHeight);
    Image base = patternImage(kWidth, kHeight);
    double now = 100.0;
    auto engineFrame = [&] {
        now += 1.0 / 60.0;
        TrackRenderFrame frame;
        frame.base = base;
        frame.accumulated = base;
        track->updateRenderValues(project.get(), now);
        Image result = TrackRenderer::render(*track, *project, input, nullptr, size, frame);
        benchmark::DoNotOptimize(result.get());
        glFinish();
    };
    std::vector<double> engine, plain;
    engine.reserve(static_cast<size_t>(state.max_iterations));
    plain.reserve(static_cast<size_t>(state.max_iterations));
    {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        for (int i = 0; i < 10; ++i) {
            engineFrame();
            bare.frame(input->texture(), base->texture());
        }
        for (auto _ : state) {
            double start = wallSeconds();
            engineFrame();
            double middle = wallSeconds();
            bare.frame(input->texture(), base->texture());
            engine.push_back(middle - start);
            plain.push_back(wallSeconds() - middle);
        }
        endRenderPass();
    }
    double engineMedian = median(engine), plainMedian = median(plain);
    state.counters["engine_ms_median"] = engineMedian * 1e3;
    state.counters["bare_ms_median"] = plainMedian * 1e3;
    state.counters["ratio"] = plainMedian > 0 ? engineMedian / plainMedian : 0.0;
    MainQueue::setExecutor(nullptr);
}

}  // namespace

BENCHMARK(tracksFrame)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(fullHDSlots)->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
