#include "render/kit/GLSceneOperations.h"

#include "platform/gpu/GLScene.h"

namespace quillora {

GLSceneOperations GLSceneOperations::system() {
    return GLSceneOperations{
        [] { return gpu::GLScene::defaultPixelFormat(); },
        [] { return gpu::GLScene::glDisplayMaskForAllScreens(); },
        [](std::initializer_list<int> attributes) { return gpu::GLPixelFormat::fromAttributes(attributes); },
    };
}

}  // namespace quillora
