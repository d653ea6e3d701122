// Mapped quad passes, headless. Figures only, never a test.
//  fullHDQuad: one 1920x1080 RGBA8 quad turned, fitted (fill, panned), warped onto uneven corners
//    and cut by three mask shapes, through MappedQuadPasses, next to the same three passes drawn
//    with bare GL (one program each, a full-screen triangle doing the same per-pixel work),
//    alternating frame by frame, glFinish in both: median ms of each and the ratio, and how many
//    pixels of the two pictures differ (0 when both sides do the same work).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/projection/MappedQuad.h"
#include "model/projection/MaskShape.h"
#include "model/projection/MaskShapeCanvas.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/Texture.h"
#include "render/isf/BundledShaders.h"
#include "render/kit/ISFRenderKit.h"
#include "bench/RenderBenchSupport.h"
#include "render/projection/MappedQuadPasses.h"

using namespace quillora;
namespace fs = std::filesystem;
using Image = std::shared_ptr<gpu::ImageBuffer>;

namespace {

using quillora::bench::kFullScreenVertex;
using quillora::bench::median;
using quillora::bench::patternImage;
using quillora::bench::prepareGL;
using quillora::bench::settle;
using quillora::bench::sourceShaders;
using quillora::bench::wallSeconds;

constexpr int kWidth = 1920, kHeight = 1080;

MaskShape shape(MaskShape::Kind kind, std::vector<NormalizedPoint> points) {
    MaskShape mask;
    mask.kind = kind;
    mask.points = std::move(points);
    return mask;
}

// Uneven corners, turned 17 degrees and mirrored, the fill fit panned a little, and an ellipse, a
// triangle and a freehand stroke cut out.
MappedQuad::RenderCopies benchQuad() {
    MappedQuad::RenderCopies quad;
    quad.topLeft = {0.08, 0.12};
    quad.topRight = {0.93, 0.05};
    quad.bottomRight = {0.86, 0.95};
    quad.bottomLeft = {0.15, 0.82};
    quad.rotation = 17;
    quad.mirrorH = true;
    quad.contentFit = MappedQuad::ContentFit::fill;
    quad.contentOffsetX = 0.03;
    quad.contentOffsetY = -0.02;
    quad.masks = {
        shape(MaskShape::Kind::ellipse, {{0.3, 0.3}, {0.4, 0.3}}),
        shape(MaskShape::Kind::polygon, {{0.6, 0.6}, {0.8, 0.65}, {0.7, 0.85}}),
        shape(MaskShape::Kind::freehand, {{0.1, 0.7}, {0.15, 0.62}, {0.22, 0.66}, {0.3, 0.6}, {0.28, 0.75},
                                          {0.18, 0.8}}),
    };
    return quad;
}

// Pixels where some channel differs by more than rounding and filtering account for.
long differingPixels(const gpu::Texture& a, const gpu::Texture& b) {
    std::vector<std::uint8_t> left = a.readPixels(), right = b.readPixels();
    if (left.size() != right.size() || left.empty()) return -1;
    long count = 0;
    for (size_t i = 0; i + 3 < left.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int{left[i + c]} - int{right[i + c]}) > 2) {
                ++count;
                break;
            }
    return count;
}

// Bare GL: a full-screen triangle per pass, the same per-pixel work as the bundled shaders.
const char* kTransform = R"(#version 450 core
in vec2 uv;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform float rotation;
layout(location = 1) uniform float mirrorH;
layout(location = 2) uniform float mirrorV;
layout(location = 3) uniform vec4 fit;
out vec4 colour;
void main() {
    vec2 p = vec2(uv.x, 1.0 - uv.y);
    float angle = radians(rotation);
    vec2 d = p - 0.5;
    float s = sin(angle);
    float c = cos(angle);
    vec2 q = vec2(d.x * c + d.y * s, -d.x * s + d.y * c) + 0.5;
    if (mirrorH > 0.5) q.x = 1.0 - q.x;
    if (mirrorV > 0.5) q.y = 1.0 - q.y;
    vec2 t = vec2(mix(fit.x, fit.y, q.x), mix(fit.z, fit.w, q.y));
    if (t.x < 0.0 || t.x > 1.0 || t.y < 0.0 || t.y > 1.0) {
        colour = vec4(0.0);
        return;
    }
    colour = texture(source, vec2(t.x, 1.0 - t.y));
}
)";
const char* kWarp = R"(#version 450 core
in vec2 uv;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) uniform vec4 corners0;
layout(location = 1) uniform vec4 corners1;
out vec4 colour;
float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }
void main() {
    vec2 a = corners0.xy;
    vec2 b = vec2(1.0, 0.0) + corners0.zw;
    vec2 c = vec2(1.0, 1.0) + corners1.xy;
    vec2 d = vec2(0.0, 1.0) + corners1.zw;
    vec2 p = vec2(uv.x, 1.0 - uv.y);
    vec2 e = b - a;
    vec2 f = d - a;
    vec2 g = a - b + c - d;
    vec2 h = p - a;
    float qa = cross2(e, g);
    float qb = cross2(e, f) - cross2(h, g);
    float qc = -cross2(h, f);
    float u = -1.0;
    if (abs(qa) < 1e-6) {
        if (abs(qb) > 1e-9) u = -qc / qb;
    } else {
        float disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            float root = sqrt(disc);
            float u1 = (-qb + root) / (2.0 * qa);
            float u2 = (-qb - root) / (2.0 * qa);
            u = (u1 >= 0.0 && u1 <= 1.0) ? u1 : u2;
        }
    }
    vec2 side = f + u * g;
    float v = abs(side.x) > abs(side.y) ? (h.x - u * e.x) / side.x : (h.y - u * e.y) / side.y;
    colour = (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) ? vec4(0.0) : texture(source, vec2(u, 1.0 - v));
}
)";
const char* kMask = R"(#version 450 core
in vec2 uv;
layout(binding = 0) uniform sampler2D source;
layout(binding = 1) uniform sampler2D mask;
out vec4 colour;
void main() { colour = texture(source, uv) * texture(mask, uv).r; }
)";

class BarePasses {
public:
    explicit BarePasses(const MappedQuad::RenderCopies& quad) {
        auto transform = gpu::Program::build(kFullScreenVertex, kTransform);
        auto warp = gpu::Program::build(kFullScreenVertex, kWarp);
        auto mask = gpu::Program::build(kFullScreenVertex, kMask);
        if (!transform || !warp || !mask) return;
        transform_ = transform.take();
        warp_ = warp.take();
        mask_ = mask.take();
        for (auto& target : targets_) {
            auto texture = gpu::Texture::create(kWidth, kHeight, gpu::PixelFormat::RGBA8);
            if (!texture) return;
            target = std::make_unique<gpu::Texture>(std::move(*texture));
        }
        // The mask image is drawn once, as the passes keep theirs while the shapes stay.
        std::vector<std::uint8_t> pixels = MaskShapeCanvas{quad.masks, true, kWidth, kHeight}.draw();
        auto maskTexture = gpu::Texture::create(kWidth, kHeight, gpu::PixelFormat::R8);
        if (pixels.empty() || !maskTexture || !maskTexture->upload(std::span<const std::uint8_t>(pixels))) return;
        maskImage_ = std::make_unique<gpu::Texture>(std::move(*maskTexture));
        auto transformInputs = MappedQuadPasses::transformInputs(quad, kWidth, kHeight);
        if (!transformInputs) return;
        transformValues_ = *transformInputs;
        warpValues_ = MappedQuadPasses::warpInputs(quad);
        ok_ = true;
    }
    bool ok() const { return ok_; }
    const gpu::Texture& result() const { return *targets_[2]; }

    void frame(const gpu::Texture& input) {
        // Uniforms set every frame, as the passes do, from locations known up front.
        auto value = [](const MappedQuadPasses::Inputs& inputs, size_t i) { return inputs[i].second; };
        glProgramUniform1f(transform_.id(), 0, value(transformValues_, 0));
        glProgramUniform1f(transform_.id(), 1, value(transformValues_, 1));
        glProgramUniform1f(transform_.id(), 2, value(transformValues_, 2));
        glProgramUniform4f(transform_.id(), 3, value(transformValues_, 3), value(transformValues_, 4),
                           value(transformValues_, 5), value(transformValues_, 6));
        glProgramUniform4f(warp_.id(), 0, value(warpValues_, 0), value(warpValues_, 1), value(warpValues_, 2),
                           value(warpValues_, 3));
        glProgramUniform4f(warp_.id(), 1, value(warpValues_, 4), value(warpValues_, 5), value(warpValues_, 6),
                           value(warpValues_, 7));

        glBindVertexArray(gpu::ContextObjects::emptyVertexArray());
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(transform_.id());
        glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*targets_[0]));
        glBindTextureUnit(0, input.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);

        glUseProgram(warp_.id());
        glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*targets_[1]));
        glBindTextureUnit(0, targets_[0]->id());
        glDrawArrays(GL_TRIANGLES, 0, 3);

        glUseProgram(mask_.id());
        glBindFramebuffer(GL_FRAMEBUFFER, gpu::ContextObjects::framebufferFor(*targets_[2]));
        glBindTextureUnit(0, targets_[1]->id());
        glBindTextureUnit(1, maskImage_->id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    }

private:
    gpu::Program transform_, warp_, mask_;
    std::array<std::unique_ptr<gpu::Texture>, 3> targets_;
    std::unique_ptr<gpu::Texture> maskImage_;
    MappedQuadPasses::Inputs transformValues_, warpValues_;
    bool ok_ = false;
};

void fullHDQuad(benchmark::State& state) {
    if (!prepareGL(state)) return;
    BundledShaders::setFolder(sourceShaders());
    ISFRenderKit::sharedBufferPool();
    auto project = Project::create();
    settle();
    MainQueue::setExecutor([](std::function<void()>) {});

    const MappedQuad::RenderCopies quad = benchQuad();
    BarePasses bare(quad);
    if (!bare.ok()) {
        state.SkipWithError("bare GL programs failed");
        MainQueue::setExecutor(nullptr);
        BundledShaders::setFolder(std::nullopt);
        return;
    }
    MappedQuadPasses passes;
    const gpu::ImageBuffer::Size size{kWidth, kHeight};
    Image input = patternImage(kWidth, kHeight);
    bool rendered = true;
    Image last;
    auto engineFrame = [&] {
        Image turned = passes.renderTransform(quad, input, *project, size);
        Image warped = turned ? passes.renderWarp(quad, turned, *project, size) : nullptr;
        Image masked = warped ? passes.renderMask(quad, warped, *project, size) : nullptr;
        rendered = rendered && masked && masked != warped && turned != input;
        benchmark::DoNotOptimize(masked.get());
        glFinish();
        last = std::move(masked);
    };
    long differing = -1;
    std::vector<double> engine, plain;
    engine.reserve(static_cast<size_t>(state.max_iterations));
    plain.reserve(static_cast<size_t>(state.max_iterations));
    {
        std::lock_guard lock(renderMutex());
        beginRenderPass();
        // Warm-up: shader builds, the mask image, the buffer pool.
        for (int i = 0; i < 10; ++i) {
            engineFrame();
            bare.frame(input->texture());
        }
        // Both sides must draw the same picture for the figures to compare anything.
        if (last) differing = differingPixels(last->texture(), bare.result());
        last.reset();
        for (auto _ : state) {
            double start = wallSeconds();
            engineFrame();
            double middle = wallSeconds();
            bare.frame(input->texture());
            engine.push_back(middle - start);
            plain.push_back(wallSeconds() - middle);
        }
        endRenderPass();
    }
    MainQueue::setExecutor(nullptr);
    BundledShaders::setFolder(std::nullopt);
    if (!rendered) {
        state.SkipWithError("a mapped quad pass did not render");
        return;
    }
    double engineMedian = median(engine), plainMedian = median(plain);
    state.counters["engine_ms_median"] = engineMedian * 1e3;
    state.counters["bare_ms_median"] = plainMedian * 1e3;
    state.counters["ratio"] = plainMedian > 0 ? engineMedian / plainMedian : 0.0;
    state.counters["differing_pixels"] = static_cast<double>(differing);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

}  // namespace

BENCHMARK(fullHDQuad)->Unit(benchmark::kMillisecond)->Iterations(60);

BENCHMARK_MAIN();
