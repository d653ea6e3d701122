#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/gpu/GLPixelFormat.h"

namespace quillora {

// The class-level GL operations that choosing a pixel format asks for; tests pass their own.
struct GLSceneOperations {
    std::function<std::optional<gpu::GLPixelFormat>()> defaultPixelFormat;
    std::function<std::uint32_t()> glDisplayMaskForAllScreens;
    std::function<std::optional<gpu::GLPixelFormat>(std::initializer_list<int>)> makePixelFormat;

    // Backed by gpu::GLScene and gpu::GLPixelFormat::fromAttributes.
    static GLSceneOperations system();
};

}  // namespace quillora
