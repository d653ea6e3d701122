#include "platform/gpu/Fence.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/FullscreenTriangle.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class FenceTest : public testing::HeadlessGL {};

TEST_F(FenceTest, AFrameRenderedOnAnotherThreadIsReadCorrectlyAfterItsFence) {
    auto built = Program::build(FullscreenTriangle::vertexSource(), R"(#version 450 core
uniform vec4 color;
out vec4 fragment;
void main() { fragment = color; }
)");
    ASSERT_TRUE(built) << built.error();
    auto texture = Texture::create(4, 4, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    const std::uint8_t black[64] = {};
    ASSERT_TRUE(texture->upload(std::span<const std::uint8_t>(black)));
    glFlush();

    Fence fence;
    bool rendered = false;
    std::thread([&] {
        // The render thread: its own family context, no finish, only the fence.
        if (!ContextFamily::ensureCurrent() || !RenderTarget::bind(*texture)) return;
        built.value().setUniform("color", 0.0f, 1.0f, 0.0f, 1.0f);
        built.value().use();
        FullscreenTriangle::draw();
        fence = Fence::insert();
        rendered = true;
    }).join();
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(fence.isValid());

    fence.waitOnServer();
    auto pixels = texture->readPixels();
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(std::vector<int>(pixels.begin() + static_cast<long>(i), pixels.begin() + static_cast<long>(i) + 4),
                  (std::vector<int>{0, 255, 0, 255}))
            << "pixel " << i / 4;
    EXPECT_EQ(fence.waitOnClient(std::chrono::seconds(10)), Fence::WaitResult::Signaled);
    EXPECT_TRUE(fence.isSignaled());
}

TEST_F(FenceTest, NothingToFenceWithoutAContext) {
    Fence fence;
    std::thread([&] { fence = Fence::insert(); }).join();
    EXPECT_FALSE(fence.isValid());
    EXPECT_EQ(fence.waitOnClient(std::chrono::seconds(1)), Fence::WaitResult::Failed);
    EXPECT_FALSE(fence.isSignaled());
    fence.waitOnServer();  // harmless
}

TEST_F(FenceTest, MovingHandsOverTheSync) {
    auto fence = Fence::insert();
    ASSERT_TRUE(fence.isValid());
    Fence moved = std::move(fence);
    EXPECT_FALSE(fence.isValid());
    EXPECT_EQ(moved.waitOnClient(std::chrono::seconds(10)), Fence::WaitResult::Signaled);
}

}  // namespace
}  // namespace quillora::gpu
