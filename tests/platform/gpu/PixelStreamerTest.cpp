#include "platform/gpu/PixelStreamer.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

using Pixels = std::vector<std::uint8_t>;

std::shared_ptr<ImageBuffer> makeRGBA(int width, int height, std::uint8_t seed) {
    auto buffer = ImageBuffer::make(*Texture::create(width, height, PixelFormat::RGBA8));
    Pixels pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(seed + i * 7);
    buffer->texture().upload(std::span<const std::uint8_t>(pixels));
    return buffer;
}

// The same texels in B, G, R, A order.
Pixels asBGRA(const Pixels& rgba) {
    Pixels bgra(rgba);
    for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    return bgra;
}

class PixelStreamerTest : public testing::HeadlessGL {};

TEST_F(PixelStreamerTest, ReturnsTheImageAsBGRAInGLRowOrder) {
    auto buffer = makeRGBA(3, 2, 1);
    PixelStreamer streamer;
    ASSERT_TRUE(streamer.setNextBufferForStream(buffer));
    EXPECT_EQ(streamer.pendingCount(), 1u);
    Pixels read(3 * 2 * 4);
    ASSERT_TRUE(streamer.copyFromStreamToRawData(read.data(), 3, 2));
    EXPECT_EQ(read, asBGRA(buffer->texture().readPixels()));
    EXPECT_EQ(streamer.pendingCount(), 0u);
}

TEST_F(PixelStreamerTest, ABGRTextureReadsBackInItsOwnOrder) {
    auto buffer = ImageBuffer::make(*Texture::create(1, 1, PixelFormat::BGRA8));
    const std::uint8_t bgra[4] = {1, 2, 3, 0};
    buffer->texture().upload(std::span<const std::uint8_t>(bgra));
    PixelStreamer streamer;
    ASSERT_TRUE(streamer.setNextBufferForStream(buffer));
    Pixels read(4);
    ASSERT_TRUE(streamer.copyFromStreamToRawData(read.data(), 1, 1));
    EXPECT_EQ(read, (Pixels{1, 2, 3, 0}));
}

TEST_F(PixelStreamerTest, CollectsReadBacksOldestFirstAcrossFramesAndContexts) {
    auto first = makeRGBA(2, 2, 10);
    auto second = makeRGBA(2, 2, 90);
    PixelStreamer streamer;
    ASSERT_TRUE(streamer.setNextBufferForStream(first));
    ASSERT_TRUE(streamer.setNextBufferForStream(second));
    Pixels read(16);
    // Collected on another thread, as the screenshot path may do.
    bool collected = false;
    std::thread([&] { collected = streamer.copyFromStreamToRawData(read.data(), 2, 2); }).join();
    ASSERT_TRUE(collected);
    EXPECT_EQ(read, asBGRA(first->texture().readPixels()));
    ASSERT_TRUE(streamer.copyFromStreamToRawData(read.data(), 2, 2));
    EXPECT_EQ(read, asBGRA(second->texture().readPixels()));
}

TEST_F(PixelStreamerTest, KeepsOnlyTheNewestReadBacks) {
    PixelStreamer streamer;
    std::vector<std::shared_ptr<ImageBuffer>> buffers;
    for (std::uint8_t i = 0; i < PixelStreamer::maxInFlight + 1; ++i) {
        buffers.push_back(makeRGBA(1, 1, static_cast<std::uint8_t>(i * 40)));
        ASSERT_TRUE(streamer.setNextBufferForStream(buffers.back()));
    }
    EXPECT_EQ(streamer.pendingCount(), PixelStreamer::maxInFlight);
    Pixels read(4);
    ASSERT_TRUE(streamer.copyFromStreamToRawData(read.data(), 1, 1));
    EXPECT_EQ(read, asBGRA(buffers[1]->texture().readPixels()));
}

TEST_F(PixelStreamerTest, RefusesWhatItCannotDo) {
    PixelStreamer streamer;
    Pixels read(16, 7);
    EXPECT_FALSE(streamer.setNextBufferForStream(nullptr));
    EXPECT_FALSE(streamer.copyFromStreamToRawData(read.data(), 2, 2));  // nothing in flight

    ASSERT_TRUE(streamer.setNextBufferForStream(makeRGBA(2, 2, 0)));
    EXPECT_FALSE(streamer.copyFromStreamToRawData(read.data(), 1, 2));  // wrong size: dropped
    EXPECT_EQ(streamer.pendingCount(), 0u);
    EXPECT_EQ(read, Pixels(16, 7));

    ASSERT_TRUE(streamer.setNextBufferForStream(makeRGBA(2, 2, 0)));
    streamer.clearStream();
    EXPECT_EQ(streamer.pendingCount(), 0u);
    EXPECT_FALSE(streamer.copyFromStreamToRawData(read.data(), 2, 2));
    EXPECT_EQ(read, Pixels(16, 7));
}

TEST_F(PixelStreamerTest, ReusesItsPackBufferForTheNextFrame) {
    PixelStreamer streamer;
    Pixels read(16);
    for (std::uint8_t frame = 0; frame < 3; ++frame) {
        auto buffer = makeRGBA(2, 2, static_cast<std::uint8_t>(frame * 50));
        ASSERT_TRUE(streamer.setNextBufferForStream(buffer));
        ASSERT_TRUE(streamer.copyFromStreamToRawData(read.data(), 2, 2));
        EXPECT_EQ(read, asBGRA(buffer->texture().readPixels())) << "frame " << int(frame);
    }
}

}  // namespace
}  // namespace quillora::gpu
