#include "platform/gpu/GLScene.h"

#include <epoxy/gl.h>

#include "platform/gpu/GLContext.h"

namespace quillora::gpu {

std::optional<GLPixelFormat> GLScene::defaultPixelFormat() {
    return GLPixelFormat{};
}

std::uint32_t GLScene::glDisplayMaskForAllScreens() {
    return 1u;
}

void GLScene::flushContext(GLContext& context) {
    if (context.isCurrent()) glFlush();
}

}  // namespace quillora::gpu
