#include "tests/support/HeadlessGL.h"

#include "platform/gpu/ContextFamily.h"

namespace quillora::testing {

std::string makeHeadlessGLCurrent() {
    if (!gpu::ContextFamily::available()) return gpu::ContextFamily::errorDescription();
    if (!gpu::ContextFamily::ensureCurrent()) {
        auto error = gpu::ContextFamily::errorDescription();
        return error.empty() ? "no GL context could be made current" : error;
    }
    return {};
}

void HeadlessGL::SetUp() {
    if (auto error = makeHeadlessGLCurrent(); !error.empty()) GTEST_SKIP() << "OpenGL unavailable: " << error;
}

}  // namespace quillora::testing
