#include "platform/gpu/ComputeProgram.h"

#include <epoxy/gl.h>

#include "platform/gpu/ContextFamily.h"

namespace quillora::gpu {

BuildResult<ComputeProgram> ComputeProgram::build(std::string_view source) {
    if (!ContextFamily::ensureCurrent())
        return BuildResult<ComputeProgram>::failure("no GL context: " + ContextFamily::errorDescription());
    std::string log;
    GLuint shader = compileStage(GL_COMPUTE_SHADER, source, log);
    if (!shader) return BuildResult<ComputeProgram>::failure(log);
    const unsigned stages[] = {shader};
    GLuint program = link(stages, 1, log);
    if (!program) return BuildResult<ComputeProgram>::failure(log);
    return BuildResult<ComputeProgram>::success(ComputeProgram(program));
}

void ComputeProgram::dispatch(unsigned groupsX, unsigned groupsY, unsigned groupsZ, unsigned barrierBits) const {
    if (!isValid() || groupsX == 0 || groupsY == 0 || groupsZ == 0) return;
    use();
    glDispatchCompute(groupsX, groupsY, groupsZ);
    // Whatever reads the result next: sampling, image loads, framebuffers, texture read-backs.
    glMemoryBarrier(barrierBits != 0 ? barrierBits
                                     : GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT |
                                           GL_FRAMEBUFFER_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT |
                                           GL_PIXEL_BUFFER_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
}

}  // namespace quillora::gpu
