#include "platform/gpu/FullscreenTriangle.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/Fence.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderTarget.h"
#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

constexpr const char* coordinateFragment = R"(#version 450 core
in vec2 texCoord;
out vec4 fragment;
void main() { fragment = vec4(texCoord, 0.0, 1.0); }
)";

class FullscreenTriangleTest : public testing::HeadlessGL {};

TEST_F(FullscreenTriangleTest, CoversTheViewportWithTextureCoordinatesFromTheBottomLeft) {
    auto built = Program::build(FullscreenTriangle::vertexSource(), coordinateFragment);
    ASSERT_TRUE(built) << built.error();
    auto texture = Texture::create(4, 2, PixelFormat::RGBA32F);
    ASSERT_TRUE(texture && RenderTarget::bind(*texture));
    built.value().use();
    FullscreenTriangle::draw();

    auto values = texture->readFloats();
    ASSERT_EQ(values.size(), 4u * 2u * 4u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            auto at = static_cast<std::size_t>((y * 4 + x) * 4);
            EXPECT_FLOAT_EQ(values[at], (x + 0.5f) / 4.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(values[at + 1], (y + 0.5f) / 2.0f) << x << "," << y;
        }
    }
}

TEST_F(FullscreenTriangleTest, DrawsFromAnotherThreadsContext) {
    // The vertex array is per context: a draw on a second thread must not use the first one's.
    auto built = Program::build(FullscreenTriangle::vertexSource(), coordinateFragment);
    ASSERT_TRUE(built) << built.error();
    auto texture = Texture::create(2, 2, PixelFormat::RGBA32F);
    ASSERT_TRUE(texture);
    FullscreenTriangle::draw();  // makes this context's vertex array first

    Fence fence;
    std::thread([&] {
        ContextFamily::ensureCurrent();
        RenderTarget::bind(*texture);
        built.value().use();
        FullscreenTriangle::draw();
        fence = Fence::insert();
    }).join();
    ASSERT_TRUE(fence.isValid());
    fence.waitOnServer();
    auto values = texture->readFloats();
    ASSERT_EQ(values.size(), 16u);
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_FLOAT_EQ(values[13], 0.75f);
}

}  // namespace
}  // namespace quillora::gpu
