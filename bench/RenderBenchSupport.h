#pragma once
// What the headless render benchmarks share: the GL context, settling the queues, clocks and
// medians, the source tree's shaders, a patterned test image and the bare GL vertex stage.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Texture.h"

namespace quillora::bench {

// Makes the headless context current, or skips the benchmark saying why it cannot.
inline bool prepareGL(benchmark::State& state) {
    if (gpu::ContextFamily::ensureCurrent()) return true;
    state.SkipWithError(("OpenGL unavailable: " + gpu::ContextFamily::errorDescription()).c_str());
    return false;
}

// Runs what the render queue, the render-side writes and the main queue hold, in that order.
inline void settle() {
    renderQueue().sync([] {});
    renderMutexWriteQueue().sync([] {});
    MainQueue::drain();
    renderMutexWriteQueue().sync([] {});
}

inline double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The source tree's shaders: this file's path is relative to the build folder, which holds the
// program's own folder.
inline std::filesystem::path sourceShaders() {
    namespace fs = std::filesystem;
    fs::path source = fs::path(__FILE__).parent_path().parent_path() / "shaders";
    if (source.is_relative()) source = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / source;
    return source;
}

// An RGBA8 image with a pattern in every channel.
inline std::shared_ptr<gpu::ImageBuffer> patternImage(int width, int height) {
    auto texture = gpu::Texture::create(width, height, gpu::PixelFormat::RGBA8);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7) % 251);
    texture->upload(std::span<const std::uint8_t>(pixels));
    return gpu::ImageBuffer::make(std::move(*texture));
}

// The bare GL passes' vertex stage: one full-screen triangle, uv covering 0..1 on screen.
inline constexpr const char* kFullScreenVertex = R"(#version 450 core
out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

}  // namespace quillora::bench
