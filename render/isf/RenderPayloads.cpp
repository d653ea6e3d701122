#include "render/isf/RenderPayloads.h"

#include <mutex>

#include "render/isf/ISFSceneWrapper.h"

namespace quillora {

void registerRenderPayloads() {
    static std::once_flag registered;
    std::call_once(registered, [] { ISFSceneWrapper::registerPayloadReader(); });
}

}  // namespace quillora
