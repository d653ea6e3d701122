#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/FullscreenTriangle.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"
#include "render/kit/ISFRenderKit.h"
#include "render/loop/RenderSubscriber.h"
#include "render/preview/PreviewTextureSource.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora::testing {

// Renders, on whatever thread runs the frame, an image whose quadrants have known colours:
// top-left red, top-right green, bottom-left blue, bottom-right white. Publishes it in the
// texture registry under its id and as its latest texture.
class QuadrantPatternSubscriber : public RenderSubscriber, public PreviewTextureSource {
public:
    explicit QuadrantPatternSubscriber(int size) : size_(size) {}

    void renderFrame() override {
        if (!gpu::ContextFamily::ensureCurrent()) return;
        if (!program_) {
            auto built = gpu::Program::build(gpu::FullscreenTriangle::vertexSource(), R"(#version 450 core
uniform float size;
out vec4 color;
void main() {
    bool right = gl_FragCoord.x > size * 0.5;
    bool top = gl_FragCoord.y > size * 0.5;
    color = top ? (right ? vec4(0, 1, 0, 1) : vec4(1, 0, 0, 1)) : (right ? vec4(1) : vec4(0, 0, 1, 1));
}
)");
            if (!built) return;
            program_ = std::make_unique<gpu::Program>(built.take());
        }
        auto buffer = ISFRenderKit::sharedBufferPool()->allocBuffer(size_, size_);
        if (!buffer || !gpu::RenderTarget::bind(buffer->texture())) return;
        program_->use();
        program_->setUniform("size", static_cast<float>(size_));
        gpu::FullscreenTriangle::draw();
        gpu::RenderTarget::unbind();
        buffer->setContentTimestamp(++frames_);
        buffer->markProduced();
        renderThread = std::this_thread::get_id();
        QuilloraTextureManager::shared().setTexture(id, buffer);
        std::lock_guard guard(mutex_);
        latest_ = buffer;
        published_.notify_all();
    }

    std::shared_ptr<gpu::ImageBuffer> latestTexture() override {
        std::lock_guard guard(mutex_);
        return latest_;
    }

    bool waitForFrames(uint64_t count) {
        std::unique_lock guard(mutex_);
        return published_.wait_for(guard, std::chrono::seconds(20), [&] { return frames_ >= count; });
    }

    std::atomic<std::thread::id> renderThread;

private:
    int size_;
    std::unique_ptr<gpu::Program> program_;
    std::mutex mutex_;
    std::condition_variable published_;
    std::shared_ptr<gpu::ImageBuffer> latest_;
    std::atomic<uint64_t> frames_{0};
};

}  // namespace quillora::testing
