#include "platform/gpu/EGLContextProvider.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLContext.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

struct VersionCase {
    int major;
    int minor;
    bool core;
    const char* versionText;
    const char* renderer;
    const char* expected;
};

TEST(EGLContextProviderTest, NamesTheVersionFoundWhenItIsNotEnough) {
    const VersionCase cases[] = {
        {4, 5, true, "4.5 (Core Profile) Mesa 22.3.6", "llvmpipe", ""},
        {4, 6, true, "4.6.0 NVIDIA 535", "GeForce", ""},
        {3, 3, true, "3.3 (Core Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)",
         "OpenGL 4.5 core is required; found 3.3 (Mesa 22.3.6; llvmpipe (LLVM 15.0.6, 256 bits))"},
        {4, 5, false, "4.5 (Compatibility Profile) Mesa 22.3.6", "llvmpipe",
         "OpenGL 4.5 core is required; found 4.5 compatibility (Mesa 22.3.6; llvmpipe)"},
        {0, 0, false, "", "", "OpenGL 4.5 core is required; found 0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionText);
        EXPECT_EQ(EGLContextProvider::versionRequirementError(c.major, c.minor, c.core, c.versionText, c.renderer),
                  c.expected);
    }
}

TEST(EGLContextProviderTest, ExternalProviderWithoutADisplaySaysWhy) {
    auto provider = EGLContextProvider::makeExternal(nullptr, nullptr);
    EXPECT_FALSE(provider->errorDescription().empty());
    EXPECT_EQ(provider->createContext(), nullptr);
}

class EGLContextProviderGLTest : public testing::HeadlessGL {};

// Writes a colour into a new 1x1 texture on one context and reads it on another.
void expectSharing(ContextProvider& provider) {
    auto writer = provider.createContext();
    auto reader = provider.createContext();
    ASSERT_TRUE(writer && reader) << provider.errorDescription();
    ASSERT_NE(writer->nativeHandle(), reader->nativeHandle());

    ASSERT_TRUE(writer->makeCurrent());
    EXPECT_TRUE(writer->isCurrent());
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 1, 1);
    const unsigned char pixel[4] = {10, 20, 30, 40};
    glTextureSubImage2D(texture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glFinish();

    ASSERT_TRUE(reader->makeCurrent());
    EXPECT_FALSE(writer->isCurrent());
    unsigned char read[4] = {};
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, sizeof read, read);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{10, 20, 30, 40}));
    glDeleteTextures(1, &texture);
    reader->doneCurrent();
    EXPECT_FALSE(reader->isCurrent());
}

TEST_F(EGLContextProviderGLTest, HeadlessContextsAreFourFiveCoreAndShareObjects) {
    auto provider = EGLContextProvider::makeHeadless();
    ASSERT_EQ(provider->errorDescription(), "");
    EXPECT_TRUE(provider->isHeadless());
    EXPECT_NE(provider->glDescription().find("4.5"), std::string::npos) << provider->glDescription();

    auto context = provider->createContext();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->makeCurrent());
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    context->doneCurrent();

    expectSharing(*provider);
}

TEST_F(EGLContextProviderGLTest, ExternalContextsShareWithTheGivenContext) {
    // Stands in for the application's display and share context.
    EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_NONE};
    EGLContext outside = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    ASSERT_NE(outside, EGL_NO_CONTEXT);

    {
        auto provider = EGLContextProvider::makeExternal(display, outside);
        ASSERT_EQ(provider->errorDescription(), "");
        EXPECT_FALSE(provider->isHeadless());
        expectSharing(*provider);

        // And with the outside context itself.
        auto ours = provider->createContext();
        ASSERT_TRUE(ours && ours->makeCurrent());
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glFinish();
        ASSERT_EQ(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, outside), EGL_TRUE);
        EXPECT_TRUE(glIsBuffer(buffer));
        glDeleteBuffers(1, &buffer);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, outside);
}

}  // namespace
}  // namespace quillora::gpu
