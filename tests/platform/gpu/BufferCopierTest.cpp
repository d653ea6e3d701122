#include "platform/gpu/BufferCopier.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Rows bottom first, as GL stores them.
std::shared_ptr<ImageBuffer> makeBuffer(int width, int height, const Pixels& pixels = {}) {
    auto buffer = ImageBuffer::make(*Texture::create(width, height, PixelFormat::RGBA8));
    if (buffer && !pixels.empty()) buffer->texture().upload(std::span<const std::uint8_t>(pixels));
    return buffer;
}

Pixels pixelAt(const ImageBuffer& buffer, int x, int y) {
    auto all = buffer.texture().readPixels();
    auto at = static_cast<std::size_t>((y * buffer.width() + x) * 4);
    return Pixels(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at) + 4);
}

const Pixels red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};

Pixels quad() {
    Pixels pixels;
    for (const auto* p : {&red, &green, &blue, &white}) pixels.insert(pixels.end(), p->begin(), p->end());
    return pixels;
}

class BufferCopierTest : public testing::HeadlessGL {
protected:
    BufferCopier copier{ContextFamily::root(), GLPixelFormat{}};
};

TEST_F(BufferCopierTest, CopiesPixelForPixel) {
    auto source = makeBuffer(2, 2, quad());
    auto destination = makeBuffer(2, 2);
    ASSERT_TRUE(copier.copy(*source, *destination));
    EXPECT_EQ(destination->texture().readPixels(), quad());
    EXPECT_TRUE(destination->hasPendingFence());
}

TEST_F(BufferCopierTest, CopyRefusesDifferentSizesAndItself) {
    auto source = makeBuffer(2, 2, quad());
    auto bigger = makeBuffer(4, 4);
    EXPECT_FALSE(copier.copy(*source, *bigger));
    EXPECT_FALSE(copier.copy(*source, *source));
    EXPECT_FALSE(copier.sizeVariantCopy(*source, *source));
}

TEST_F(BufferCopierTest, SizeVariantCopyKeepsTheCornerColours) {
    auto source = makeBuffer(2, 2, quad());
    auto destination = makeBuffer(4, 4);
    ASSERT_TRUE(copier.sizeVariantCopy(*source, *destination));
    EXPECT_EQ(pixelAt(*destination, 0, 0), red);
    EXPECT_EQ(pixelAt(*destination, 3, 0), green);
    EXPECT_EQ(pixelAt(*destination, 0, 3), blue);
    EXPECT_EQ(pixelAt(*destination, 3, 3), white);

    auto smaller = makeBuffer(1, 1);
    ASSERT_TRUE(copier.sizeVariantCopy(*destination, *smaller));
    // One texel in the middle of four colours: their average.
    auto mixed = pixelAt(*smaller, 0, 0);
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[1], 128, 2);
    EXPECT_NEAR(mixed[2], 128, 2);
}

TEST_F(BufferCopierTest, AFlippedSourceArrivesUpright) {
    auto source = makeBuffer(2, 2, quad());
    source->setFlipped(true);
    auto destination = makeBuffer(2, 2);
    ASSERT_TRUE(copier.copy(*source, *destination));
    EXPECT_FALSE(destination->flipped());
    EXPECT_EQ(pixelAt(*destination, 0, 0), blue);
    EXPECT_EQ(pixelAt(*destination, 1, 0), white);
    EXPECT_EQ(pixelAt(*destination, 0, 1), red);
    EXPECT_EQ(pixelAt(*destination, 1, 1), green);
}

TEST_F(BufferCopierTest, CopiesOnlyTheSourceRectangle) {
    auto source = makeBuffer(2, 2, quad());
    source->setSrcRect({1, 0, 1, 2});  // the right column: green below, white above
    auto destination = makeBuffer(1, 2);
    ASSERT_TRUE(copier.copy(*source, *destination));
    EXPECT_EQ(pixelAt(*destination, 0, 0), green);
    EXPECT_EQ(pixelAt(*destination, 0, 1), white);
    EXPECT_TRUE(destination->isFullFrame());
}

TEST_F(BufferCopierTest, BlackFrameIsOpaqueBlack) {
    auto destination = makeBuffer(2, 2, quad());
    destination->setFlipped(true);
    ASSERT_TRUE(copier.copyBlackFrame(*destination));
    EXPECT_EQ(destination->texture().readPixels(),
              (Pixels{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_FALSE(destination->flipped());
}

TEST_F(BufferCopierTest, CopiesIntoHalfFloatAndBackWithoutLoss) {
    auto source = makeBuffer(2, 2, quad());
    auto half = ImageBuffer::make(*Texture::create(2, 2, PixelFormat::RGBA16F));
    auto back = makeBuffer(2, 2);
    ASSERT_TRUE(copier.copy(*source, *half));
    ASSERT_TRUE(copier.copy(*half, *back));
    EXPECT_EQ(back->texture().readPixels(), quad());
}

TEST_F(BufferCopierTest, LeavesTheCallersStateAsItWas) {
    auto source = makeBuffer(2, 2, quad());
    auto destination = makeBuffer(2, 2);
    glViewport(1, 2, 3, 4);
    glEnable(GL_BLEND);
    ASSERT_TRUE(copier.copy(*source, *destination));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    glDisable(GL_BLEND);
}

TEST_F(BufferCopierTest, CopiesFromAThreadWithNoContextOfItsOwnYet) {
    auto source = makeBuffer(2, 2, quad());
    source->markProduced();
    auto destination = makeBuffer(2, 2);
    bool copied = false;
    std::thread([&] { copied = copier.copy(*source, *destination); }).join();
    ASSERT_TRUE(copied);
    destination->waitUntilReadable();
    EXPECT_EQ(destination->texture().readPixels(), quad());
}

}  // namespace
}  // namespace quillora::gpu
