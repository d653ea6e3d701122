#pragma once

#include <string_view>

#include "platform/gpu/Program.h"

namespace quillora::gpu {

// A compute shader program. Textures are bound with Texture::bindImage or Texture::bind.
class ComputeProgram : public Program {
public:
    static BuildResult<ComputeProgram> build(std::string_view source);

    ComputeProgram() = default;

    // Dispatches the work groups, then issues a memory barrier so that later sampling, image
    // access, framebuffer use and read-backs see what the shader wrote. barrierBits 0 means that
    // default set; pass GL barrier bits to narrow or widen it.
    void dispatch(unsigned groupsX, unsigned groupsY = 1, unsigned groupsZ = 1, unsigned barrierBits = 0) const;

    // Work groups needed to cover a size with the given local size.
    static unsigned groupsFor(int size, int localSize) { return static_cast<unsigned>((size + localSize - 1) / localSize); }

private:
    explicit ComputeProgram(unsigned id) : Program(id) {}
};

}  // namespace quillora::gpu
