#include "platform/gpu/BufferCopier.h"

#include <epoxy/gl.h>

#include <mutex>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/FullscreenTriangle.h"
#include "platform/gpu/ImageBuffer.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"

namespace quillora::gpu {

namespace {

// The source rectangle and the flip travel as constant vertex attributes: those are context
// state, unlike uniforms, which every context of the share group would see.
constexpr GLuint sourceRectAttribute = 1;
constexpr GLuint flipAttribute = 2;

constexpr const char* vertexSource = R"(#version 450 core
layout(location = 1) in vec4 sourceRect;
layout(location = 2) in float flip;
out vec2 sourceCoord;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 t = corner;
    if (flip > 0.5) t.y = 1.0 - t.y;
    sourceCoord = sourceRect.xy + t * sourceRect.zw;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* fragmentSource = R"(#version 450 core
layout(binding = 0) uniform sampler2D source;
in vec2 sourceCoord;
out vec4 color;
void main() {
    color = texture(source, sourceCoord);
}
)";

// Leaves the caller's context (possibly Qt's, mid-paint) as it found it.
class SavedState {
public:
    SavedState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
        blend_ = glIsEnabled(GL_BLEND);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        depth_ = glIsEnabled(GL_DEPTH_TEST);
        stencil_ = glIsEnabled(GL_STENCIL_TEST);
        cull_ = glIsEnabled(GL_CULL_FACE);
        srgb_ = glIsEnabled(GL_FRAMEBUFFER_SRGB);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~SavedState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glUseProgram(static_cast<GLuint>(program_));
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        glBindSampler(0, static_cast<GLuint>(sampler_));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        restore(GL_BLEND, blend_);
        restore(GL_SCISSOR_TEST, scissor_);
        restore(GL_DEPTH_TEST, depth_);
        restore(GL_STENCIL_TEST, stencil_);
        restore(GL_CULL_FACE, cull_);
        restore(GL_FRAMEBUFFER_SRGB, srgb_);
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static void restore(GLenum capability, GLboolean enabled) {
        if (enabled) glEnable(capability); else glDisable(capability);
    }

    GLint drawFramebuffer_ = 0, readFramebuffer_ = 0, viewport_[4] = {}, program_ = 0, vertexArray_ = 0;
    GLint activeTexture_ = GL_TEXTURE0, texture_ = 0, sampler_ = 0;
    GLboolean blend_ = GL_FALSE, scissor_ = GL_FALSE, depth_ = GL_FALSE, stencil_ = GL_FALSE, cull_ = GL_FALSE,
              srgb_ = GL_FALSE, colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

void markCopied(ImageBuffer& destination) {
    destination.setFlipped(false);
    destination.setSrcRect({0, 0, static_cast<double>(destination.width()), static_cast<double>(destination.height())});
    destination.markProduced();
}

}  // namespace

// Built on first use and shared by every context: programs and samplers live in the share group.
struct BufferCopier::Pipeline {
    std::once_flag built;
    Program program;
    GLuint nearestSampler = 0;
    GLuint linearSampler = 0;

    bool ensureBuilt() {
        std::call_once(built, [this] {
            auto result = Program::build(vertexSource, fragmentSource);
            if (result) program = result.take();
            glCreateSamplers(1, &nearestSampler);
            glCreateSamplers(1, &linearSampler);
            for (GLuint sampler : {nearestSampler, linearSampler}) {
                GLint filter = sampler == nearestSampler ? GL_NEAREST : GL_LINEAR;
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            // Other contexts are only sure to see the new objects once their creation has completed.
            glFinish();
        });
        return program.isValid();
    }

    ~Pipeline() {
        if ((nearestSampler || linearSampler) && ContextFamily::ensureCurrent()) {
            glDeleteSamplers(1, &nearestSampler);
            glDeleteSamplers(1, &linearSampler);
        }
    }
};

BufferCopier::BufferCopier(std::shared_ptr<GLContext> sharedContext, GLPixelFormat pixelFormat)
    : sharedContext_(std::move(sharedContext)), pixelFormat_(std::move(pixelFormat)), pipeline_(std::make_unique<Pipeline>()) {}

BufferCopier::~BufferCopier() = default;

bool BufferCopier::copy(const ImageBuffer& source, ImageBuffer& destination) {
    auto rect = source.srcRect();
    if (rect.width != destination.width() || rect.height != destination.height()) return false;
    return draw(source, destination);
}

bool BufferCopier::sizeVariantCopy(const ImageBuffer& source, ImageBuffer& destination) {
    return draw(source, destination);
}

bool BufferCopier::copyBlackFrame(ImageBuffer& destination) {
    if (!destination.texture().isValid() || !ContextFamily::ensureCurrent()) return false;
    const float black[4] = {0, 0, 0, 1};
    glClearTexImage(destination.textureId(), 0, GL_RGBA, GL_FLOAT, black);
    markCopied(destination);
    return true;
}

bool BufferCopier::draw(const ImageBuffer& source, ImageBuffer& destination) {
    if (&source == &destination || !source.texture().isValid() || !destination.texture().isValid()) return false;
    auto rect = source.srcRect();
    if (rect.width <= 0 || rect.height <= 0) return false;
    if (!ContextFamily::ensureCurrent() || !pipeline_->ensureBuilt()) return false;

    source.waitUntilReadable();
    {
        SavedState saved;
        if (!RenderTarget::bind(destination.texture())) return false;
        bool sameSize = rect.width == destination.width() && rect.height == destination.height();
        pipeline_->program.use();
        glBindTextureUnit(0, source.textureId());
        glBindSampler(0, sameSize ? pipeline_->nearestSampler : pipeline_->linearSampler);
        double width = source.width();
        double height = source.height();
        glVertexAttrib4f(sourceRectAttribute, static_cast<float>(rect.x / width), static_cast<float>(rect.y / height),
                         static_cast<float>(rect.width / width), static_cast<float>(rect.height / height));
        glVertexAttrib1f(flipAttribute, source.flipped() ? 1.0f : 0.0f);
        FullscreenTriangle::draw();
    }
    markCopied(destination);
    return true;
}

}  // namespace quillora::gpu
