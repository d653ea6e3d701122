#include "platform/gpu/RenderTarget.h"

#include <epoxy/gl.h>

#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/Texture.h"

namespace quillora::gpu {

bool RenderTarget::bind(const Texture& texture) {
    GLuint framebuffer = ContextObjects::framebufferFor(texture);
    if (framebuffer == 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, texture.width(), texture.height());
    return true;
}

void RenderTarget::unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace quillora::gpu
