#pragma once

namespace quillora::gpu {

// One triangle covering the viewport, drawn without vertex buffers (vertex positions come from
// gl_VertexID) through the current context's empty vertex array.
class FullscreenTriangle {
public:
    // Draws with the program in use.
    static void draw();
    // A GLSL 4.50 vertex shader to pair with it: writes gl_Position and an output "texCoord"
    // (vec2, 0..1 across the viewport, 0 at the bottom left).
    static const char* vertexSource();
};

}  // namespace quillora::gpu
