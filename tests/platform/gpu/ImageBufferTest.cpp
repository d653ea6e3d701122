#include "platform/gpu/ImageBuffer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class ImageBufferTest : public testing::HeadlessGL {};

TEST_F(ImageBufferTest, DescribesItsTexture) {
    auto buffer = ImageBuffer::make(*Texture::create(8, 4, PixelFormat::RGBA8));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->size(), (ImageBuffer::Size{8, 4}));
    EXPECT_EQ(buffer->srcRect(), (ImageBuffer::Rect{0, 0, 8, 4}));
    EXPECT_TRUE(buffer->isFullFrame());
    EXPECT_FALSE(buffer->flipped());
    EXPECT_EQ(buffer->contentTimestamp(), 0u);
    EXPECT_FALSE(buffer->hasPendingFence());

    buffer->setSrcRect({1, 0, 4, 4});
    EXPECT_FALSE(buffer->isFullFrame());
    buffer->setContentTimestamp(0xFFFF'FFFF'0000'0001ull);
    EXPECT_EQ(buffer->contentTimestamp(), 0xFFFF'FFFF'0000'0001ull);
}

TEST_F(ImageBufferTest, FloatContentFollowsThePixelType) {
    const std::pair<PixelFormat, unsigned> cases[] = {
        {PixelFormat::RGBA8, GL_UNSIGNED_BYTE}, {PixelFormat::BGRA8, GL_UNSIGNED_BYTE},
        {PixelFormat::RGBA16F, GL_HALF_FLOAT},  {PixelFormat::RGBA32F, GL_FLOAT}};
    for (auto [format, type] : cases) {
        SCOPED_TRACE(pixelFormatName(format));
        auto buffer = ImageBuffer::make(*Texture::create(1, 1, format));
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->pixelFormat(), format);
        EXPECT_EQ(buffer->pixelType(), type);
        EXPECT_EQ(buffer->isFloat(), type != GL_UNSIGNED_BYTE);
    }
}

TEST_F(ImageBufferTest, AnInvalidTextureMakesNoBuffer) {
    EXPECT_EQ(ImageBuffer::make(Texture()), nullptr);
    EXPECT_EQ(ImageBuffer::makePooled(Texture(), [](Texture&&, Fence&&) {}), nullptr);
}

TEST_F(ImageBufferTest, APooledBufferGivesItsTextureAndLastFenceBack) {
    Texture returned;
    bool fenceReturned = false;
    auto texture = Texture::create(2, 2, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    auto id = texture->id();
    auto buffer = ImageBuffer::makePooled(std::move(*texture), [&](Texture&& t, Fence&& f) {
        returned = std::move(t);
        fenceReturned = f.isValid();
    });
    buffer->markProduced();
    EXPECT_TRUE(buffer->hasPendingFence());
    // Dropped on a thread with no context: handing back must not need GL.
    std::thread([moved = std::move(buffer)]() mutable { moved.reset(); }).join();
    EXPECT_EQ(returned.id(), id);
    EXPECT_TRUE(fenceReturned);
}

TEST_F(ImageBufferTest, AConsumerOnAnotherThreadSeesWhatTheProducerMade) {
    auto buffer = ImageBuffer::make(*Texture::create(2, 2, PixelFormat::RGBA8));
    ASSERT_TRUE(buffer);
    const float blue[4] = {0, 0, 1, 1};
    glClearTexImage(buffer->textureId(), 0, GL_RGBA, GL_FLOAT, blue);
    buffer->markProduced();

    std::vector<std::uint8_t> seen;
    std::thread([&] {
        ContextFamily::ensureCurrent();
        buffer->waitUntilReadable();
        seen = buffer->texture().readPixels();
    }).join();
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {0, 0, 255, 255});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(buffer->waitUntilReadableOnClient(std::chrono::seconds(10)), Fence::WaitResult::Signaled);
}

}  // namespace
}  // namespace quillora::gpu
