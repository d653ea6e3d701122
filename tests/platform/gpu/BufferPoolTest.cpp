#include "platform/gpu/BufferPool.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class BufferPoolTest : public testing::HeadlessGL {
protected:
    BufferPool pool{ContextFamily::root(), GLPixelFormat{}};
};

TEST_F(BufferPoolTest, AllocatesTheAskedKinds) {
    auto rgba = pool.allocBuffer(4, 2);
    auto half = pool.allocHalfFloatBuffer(4, 2);
    auto bgr = pool.allocBGR2DTexSized(4, 2);
    auto r32 = pool.alloc(4, 2, PixelFormat::R32F);
    ASSERT_TRUE(rgba && half && bgr && r32);
    EXPECT_EQ(rgba->pixelFormat(), PixelFormat::RGBA8);
    EXPECT_EQ(half->pixelFormat(), PixelFormat::RGBA16F);
    EXPECT_TRUE(half->isFloat());
    EXPECT_EQ(bgr->pixelFormat(), PixelFormat::BGRA8);
    EXPECT_EQ(r32->pixelFormat(), PixelFormat::R32F);
    EXPECT_EQ(rgba->size(), (ImageBuffer::Size{4, 2}));
}

TEST_F(BufferPoolTest, ReusesAReleasedTextureOfTheSameSizeAndFormat) {
    auto first = pool.allocBuffer(8, 8);
    ASSERT_TRUE(first);
    auto serial = first->texture().serial();
    first->setFlipped(true);
    first->setContentTimestamp(42);
    first->texture().setFilter(Texture::Filter::Nearest);
    first.reset();
    EXPECT_EQ(pool.freeTextureCount(), 1u);

    auto again = pool.allocBuffer(8, 8);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->texture().serial(), serial);
    EXPECT_EQ(pool.freeTextureCount(), 0u);
    // A fresh buffer: nothing of the old one's description or sampling carries over.
    EXPECT_FALSE(again->flipped());
    EXPECT_EQ(again->contentTimestamp(), 0u);
    GLint filter = 0;
    glGetTextureParameteriv(again->textureId(), GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}

// Dropped buffers' storage and textures come back; live buffers never share either, and a
// buffer made in recycled storage starts fresh (no fence of its predecessor).
TEST_F(BufferPoolTest, RecycledBuffersAreNeverHandedOutTwice) {
    std::vector<std::shared_ptr<ImageBuffer>> live;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i) {
            auto buffer = pool.allocBuffer(8, 8);
            ASSERT_TRUE(buffer);
            EXPECT_FALSE(buffer->hasPendingFence());
            buffer->markProduced();
            live.push_back(std::move(buffer));
        }
        for (size_t a = 0; a < live.size(); ++a)
            for (size_t b = a + 1; b < live.size(); ++b) {
                EXPECT_NE(live[a].get(), live[b].get());
                EXPECT_NE(live[a]->textureId(), live[b]->textureId());
            }
        // Keep one of every three: the rest go back for the next round.
        std::vector<std::shared_ptr<ImageBuffer>> kept;
        for (size_t i = 0; i < live.size(); i += 3) kept.push_back(live[i]);
        live = std::move(kept);
    }
    live.clear();
    EXPECT_GE(pool.freeTextureCount(), 3u);
}

TEST_F(BufferPoolTest, KeepsDifferentSizesAndFormatsApart) {
    auto released = pool.allocBuffer(8, 8);
    ASSERT_TRUE(released);
    auto serial = released->texture().serial();
    released.reset();

    const std::tuple<int, int, PixelFormat> others[] = {
        {8, 4, PixelFormat::RGBA8}, {4, 8, PixelFormat::RGBA8}, {8, 8, PixelFormat::RGBA16F}, {8, 8, PixelFormat::BGRA8}};
    for (auto [width, height, format] : others) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + std::string(pixelFormatName(format)));
        auto buffer = pool.alloc(width, height, format);
        ASSERT_TRUE(buffer);
        EXPECT_NE(buffer->texture().serial(), serial);
    }
    EXPECT_EQ(pool.allocBuffer(8, 8)->texture().serial(), serial);
}

TEST_F(BufferPoolTest, HousekeepingDeletesTexturesLeftIdleTooLong) {
    pool.setIdleFrameLimit(2);
    auto buffer = pool.allocBuffer(2, 2);
    ASSERT_TRUE(buffer);
    auto id = buffer->textureId();
    buffer.reset();
    pool.housekeeping();
    pool.housekeeping();
    EXPECT_EQ(pool.freeTextureCount(), 1u);
    pool.housekeeping();
    EXPECT_EQ(pool.freeTextureCount(), 0u);
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(BufferPoolTest, PurgeDeletesEveryFreeTexture) {
    pool.allocBuffer(2, 2).reset();
    pool.allocHalfFloatBuffer(2, 2).reset();
    EXPECT_EQ(pool.freeTextureCount(), 2u);
    pool.purge();
    EXPECT_EQ(pool.freeTextureCount(), 0u);
}

TEST_F(BufferPoolTest, ImpossibleSizesGiveNothing) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(pool.allocBuffer(0, 4), nullptr);
    EXPECT_EQ(pool.allocBuffer(4, -1), nullptr);
    EXPECT_EQ(pool.allocBuffer(maxSize + 1, 1), nullptr);
}

TEST_F(BufferPoolTest, ABufferOutlivingItsPoolDeletesItsTexture) {
    std::shared_ptr<ImageBuffer> survivor;
    unsigned id = 0;
    {
        BufferPool shortLived(ContextFamily::root(), GLPixelFormat{});
        survivor = shortLived.allocBuffer(2, 2);
        ASSERT_TRUE(survivor);
        id = survivor->textureId();
    }
    EXPECT_TRUE(glIsTexture(id));
    survivor.reset();
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(BufferPoolTest, ServesSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                auto buffer = pool.allocBuffer(4 + (i + t) % 3, 4);
                if (!buffer) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(pool.freeTextureCount(), 12u);
    EXPECT_GE(pool.freeTextureCount(), 3u);
}

TEST_F(BufferPoolTest, TheGlobalPoolIsTheLastOneCreated) {
    auto created = BufferPool::createGlobal(ContextFamily::root(), GLPixelFormat{});
    EXPECT_EQ(BufferPool::global(), created);
    EXPECT_EQ(created->sharedContext(), ContextFamily::root());
}

}  // namespace
}  // namespace quillora::gpu
