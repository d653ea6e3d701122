#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quillora::testing {

// Makes a family context current on the calling thread (the headless surfaceless EGL one unless
// the test installed another provider). Empty on success, else why GL is unavailable.
std::string makeHeadlessGLCurrent();

// Fixture for GPU tests: a family context is current for the test body; the test is skipped with
// the reason when EGL cannot give OpenGL 4.5 core.
class HeadlessGL : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace quillora::testing

// For TEST bodies that do not use the fixture.
#define QUILLORA_REQUIRE_GL()                                                        \
    do {                                                                             \
        if (auto quilloraGLError = ::quillora::testing::makeHeadlessGLCurrent();     \
            !quilloraGLError.empty())                                                \
            GTEST_SKIP() << "OpenGL unavailable: " << quilloraGLError;               \
    } while (false)
