#include "platform/gpu/RenderTarget.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ContextObjects.h"
#include "platform/gpu/GLContext.h"
#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

void clearTo(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

class RenderTargetTest : public testing::HeadlessGL {};

TEST_F(RenderTargetTest, BindsTheTextureAndItsViewport) {
    auto texture = Texture::create(3, 2, PixelFormat::RGBA8);
    ASSERT_TRUE(texture && RenderTarget::bind(*texture));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, 3, 2}));
    clearTo(0, 1, 0, 1);
    RenderTarget::unbind();
    EXPECT_EQ(texture->readPixels()[1], 255);
}

// A texture's framebuffers die with it, so a later texture given the same GL name (drivers may
// reuse names) never draws through a framebuffer still attached to the old storage.
TEST_F(RenderTargetTest, ReusesOneFramebufferPerTextureAndDeletesItWithTheTexture) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    int before = ContextObjects::framebufferCountForCurrentContext();
    auto first = ContextObjects::framebufferFor(*texture);
    EXPECT_EQ(ContextObjects::framebufferFor(*texture), first);
    EXPECT_EQ(ContextObjects::framebufferCountForCurrentContext(), before + 1);
    texture.reset();
    EXPECT_EQ(ContextObjects::framebufferCountForCurrentContext(), before);
    EXPECT_FALSE(glIsFramebuffer(first));
}

TEST_F(RenderTargetTest, EachContextUsesItsOwnFramebuffer) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture && RenderTarget::bind(*texture));
    auto other = ContextFamily::createContext();
    ASSERT_TRUE(other && other->makeCurrent());
    // Framebuffer names are per context; binding the first context's name here would fail.
    ASSERT_TRUE(RenderTarget::bind(*texture));
    clearTo(0, 0, 1, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(texture->readPixels(), (std::vector<std::uint8_t>{0, 0, 255, 255}));

    // A texture deleted while the other context is current leaves this context's framebuffer to be
    // deleted later, when this context is current again.
    ASSERT_TRUE(ContextFamily::threadContext()->makeCurrent());
    auto framebuffer = ContextObjects::framebufferFor(*texture);
    ASSERT_TRUE(other->makeCurrent());
    texture.reset();
    ASSERT_TRUE(ContextFamily::threadContext()->makeCurrent());
    auto probe = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(probe);
    auto next = ContextObjects::framebufferFor(*probe);
    // Either the name was deleted and stays unused, or it was deleted and handed out again.
    EXPECT_TRUE(next == framebuffer || !glIsFramebuffer(framebuffer));
}

TEST_F(RenderTargetTest, FailsWithoutAContext) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    ContextFamily::threadContext()->doneCurrent();
    EXPECT_FALSE(RenderTarget::bind(*texture));
    ASSERT_TRUE(ContextFamily::ensureCurrent());
}

}  // namespace
}  // namespace quillora::gpu
