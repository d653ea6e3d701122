#pragma once

#include <cstdint>

namespace quillora::gpu {

class Texture;

// The per-context GL objects (framebuffers per texture, one empty vertex array), keyed by the
// current EGL context. Objects of a context are deleted only while that context is current.
class ContextObjects {
public:
    // The framebuffer of the current context that draws into the texture; 0 without a context.
    static unsigned framebufferFor(const Texture& texture);
    // The current context's empty vertex array (for attribute-less draws); 0 without a context.
    static unsigned emptyVertexArray();

    // A texture is going away: framebuffers that point at it must not be reused by a later
    // texture with the same GL name. Deleted at once in the current context, later in others.
    static void textureDestroyed(std::uint64_t serial);
    // The given context is about to be destroyed: deletes its objects if it is current on this
    // thread, and forgets them in any case so a new context at the same address starts clean.
    static void contextDestroyed(void* nativeContext);

    // For tests: framebuffers cached for the current context.
    static int framebufferCountForCurrentContext();
};

}  // namespace quillora::gpu
