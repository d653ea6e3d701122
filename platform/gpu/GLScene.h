#pragma once

#include <cstdint>
#include <optional>

#include "platform/gpu/GLPixelFormat.h"

namespace quillora::gpu {

class GLContext;

// Class-level GL operations the render kit asks for.
class GLScene {
public:
    // The format every context of the family is made with (always present here: EGL gives the
    // same 4.5 core format on every screen).
    static std::optional<GLPixelFormat> defaultPixelFormat();
    // One bit per GL display; the family renders on a single one.
    static std::uint32_t glDisplayMaskForAllScreens();
    // Flushes the context's queued commands when it is current on the calling thread; a context
    // current nowhere has nothing queued.
    static void flushContext(GLContext& context);
};

}  // namespace quillora::gpu
