#pragma once

namespace quillora::gpu {

class Texture;

// Renders into a texture from whichever context is current. Framebuffers belong to one context,
// so each context keeps its own, made on first use per texture.
class RenderTarget {
public:
    // Binds the texture as the draw and read framebuffer of the current context and sets the
    // viewport to its size. False without a current context or when the framebuffer is incomplete.
    static bool bind(const Texture& texture);
    // Back to the default framebuffer (0).
    static void unbind();
};

}  // namespace quillora::gpu
