#include "render/preview/StandbyPatternRenderer.h"

#include <epoxy/gl.h>

#include <utility>

#include "platform/clock/RenderClock.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/FullscreenTriangle.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/log/Log.h"
#include "render/kit/ISFRenderKit.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora {
namespace {

constexpr const char* fragmentSource = R"(#version 450 core
uniform float time;
uniform vec2 size;
out vec4 color;
void main() {
    vec2 uv = gl_FragCoord.xy / size;
    vec2 p = (gl_FragCoord.xy - 0.5 * size) / size.y;
    float rings = 0.5 + 0.5 * sin(18.0 * length(p - 0.25 * vec2(cos(time * 0.4), sin(time * 0.3))) - time * 1.5);
    vec3 base = mix(vec3(0.05, 0.06, 0.10), vec3(0.20, 0.12, 0.35), uv.y);
    color = vec4(base + 0.10 * rings * vec3(0.4, 0.7, 1.0), 1.0);
}
)";

}  // namespace

StandbyPatternRenderer::StandbyPatternRenderer(int width, int height) : width_(width), height_(height) {}

StandbyPatternRenderer::~StandbyPatternRenderer() {
    // The program is a GL object: release it only where a family context can be current.
    if (program_ && gpu::ContextFamily::ensureCurrent()) program_.reset();
    else (void)program_.release();
}

void StandbyPatternRenderer::renderFrame() {
    if (programFailed_ || !gpu::ContextFamily::ensureCurrent()) return;
    if (!program_) {
        auto built = gpu::Program::build(gpu::FullscreenTriangle::vertexSource(), fragmentSource);
        if (!built) {
            programFailed_ = true;
            logf("[PREVIEW-DEBUG-STANDBY] pattern program failed: %s", built.error().c_str());
            return;
        }
        program_ = std::make_unique<gpu::Program>(built.take());
    }
    auto pool = ISFRenderKit::sharedBufferPool();
    if (!pool) return;
    auto buffer = pool->allocBuffer(width_, height_);
    if (!buffer || !gpu::RenderTarget::bind(buffer->texture())) return;
    program_->use();
    program_->setUniform("time", static_cast<float>(RenderClock::now()));
    program_->setUniform("size", static_cast<float>(width_), static_cast<float>(height_));
    gpu::FullscreenTriangle::draw();
    gpu::RenderTarget::unbind();
    buffer->setContentTimestamp(++frameIndex_);
    buffer->markProduced();
    pool->housekeeping();

    QuilloraTextureManager::shared().setTexture(id, buffer);
    std::shared_ptr<gpu::ImageBuffer> previous;
    std::lock_guard guard(latestLock_);
    previous = std::exchange(latest_, std::move(buffer));
}

std::shared_ptr<gpu::ImageBuffer> StandbyPatternRenderer::latestTexture() {
    std::lock_guard guard(latestLock_);
    return latest_;
}

}  // namespace quillora
