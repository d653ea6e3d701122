#include "platform/gpu/FullscreenTriangle.h"

#include <epoxy/gl.h>

#include "platform/gpu/ContextObjects.h"

namespace quillora::gpu {

void FullscreenTriangle::draw() {
    GLuint vertexArray = ContextObjects::emptyVertexArray();
    if (vertexArray == 0) return;
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

const char* FullscreenTriangle::vertexSource() {
    return R"(#version 450 core
out vec2 texCoord;
void main() {
    // (0,0), (2,0), (0,2): one triangle whose inner square covers the viewport.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    texCoord = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

}  // namespace quillora::gpu
