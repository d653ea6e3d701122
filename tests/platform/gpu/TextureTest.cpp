#include "platform/gpu/Texture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class TextureTest : public testing::HeadlessGL {};

TEST_F(TextureTest, RoundTripsBytesInEveryFormat) {
    for (auto format : {PixelFormat::RGBA8, PixelFormat::BGRA8, PixelFormat::RGBA32F, PixelFormat::R32F, PixelFormat::R8,
                        PixelFormat::RGB8, PixelFormat::RGBA16F}) {
        SCOPED_TRACE(pixelFormatName(format));
        // 3 wide so rows of 1- and 3-byte formats are not 4-byte aligned.
        auto texture = Texture::create(3, 2, format);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width(), 3);
        EXPECT_EQ(texture->height(), 2);
        EXPECT_EQ(texture->format(), format);
        std::vector<std::uint8_t> bytes(texture->byteSize());
        // Half-float and float bit patterns must be values that survive the trip: use repeated
        // whole numbers for float formats, a ramp for the byte formats.
        if (isFloat(format)) {
            std::vector<float> values(bytes.size() / bytesPerPixel(format) * static_cast<std::size_t>(channelCount(format)));
            for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 7) - 3.0f;
            ASSERT_TRUE(texture->upload(std::span<const float>(values)));
            EXPECT_EQ(texture->readFloats(), values);
        } else {
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 11 + 1);
            ASSERT_TRUE(texture->upload(std::span<const std::uint8_t>(bytes)));
            EXPECT_EQ(texture->readPixels(), bytes);
        }
    }
}

TEST_F(TextureTest, BGRAUploadsAreStoredAsRGBA) {
    auto texture = Texture::create(1, 1, PixelFormat::BGRA8);
    ASSERT_TRUE(texture);
    const std::uint8_t bgra[4] = {10, 20, 30, 40};
    ASSERT_TRUE(texture->upload(std::span<const std::uint8_t>(bgra)));
    std::uint8_t rgba[4] = {};
    glGetTextureImage(texture->id(), 0, GL_RGBA, GL_UNSIGNED_BYTE, sizeof rgba, rgba);
    EXPECT_EQ(std::vector<int>(rgba, rgba + 4), (std::vector<int>{30, 20, 10, 40}));
}

TEST_F(TextureTest, UploadsRowsWithPadding) {
    auto texture = Texture::create(2, 2, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    // Rows 12 bytes apart, the last 4 bytes of each row being padding.
    const std::uint8_t rows[24] = {1, 2, 3, 4, 5, 6, 7, 8, 99, 99, 99, 99, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
    ASSERT_TRUE(texture->upload(rows, 12));
    EXPECT_EQ(texture->readPixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // A stride that is shorter than a row, or not whole pixels, is refused.
    EXPECT_FALSE(texture->upload(rows, 4));
    EXPECT_FALSE(texture->upload(rows, 10));
}

TEST_F(TextureTest, ReadsEightBitTexelsAsNormalisedFloats) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    const std::uint8_t pixel[4] = {0, 255, 51, 255};
    ASSERT_TRUE(texture->upload(std::span<const std::uint8_t>(pixel)));
    auto values = texture->readFloats();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[0], 0.0f);
    EXPECT_FLOAT_EQ(values[1], 1.0f);
    EXPECT_FLOAT_EQ(values[2], 0.2f);
}

TEST_F(TextureTest, RefusesSizesItCannotMake) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const std::pair<int, int> sizes[] = {{0, 4}, {4, 0}, {-1, 4}, {maxSize + 1, 1}, {1, maxSize + 1}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        EXPECT_FALSE(Texture::create(width, height, PixelFormat::RGBA8));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, RefusesUploadsOfTheWrongSize) {
    auto texture = Texture::create(2, 2, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    std::vector<std::uint8_t> tooShort(15);
    std::vector<float> floats(15);
    EXPECT_FALSE(texture->upload(std::span<const std::uint8_t>(tooShort)));
    EXPECT_FALSE(texture->upload(std::span<const float>(floats)));
    EXPECT_FALSE(texture->upload(nullptr));
    Texture empty;
    EXPECT_FALSE(empty.upload(tooShort.data()));
    EXPECT_TRUE(empty.readPixels().empty());
}

TEST_F(TextureTest, MovingHandsOverTheNameAndSerial) {
    auto texture = Texture::create(1, 1, PixelFormat::R8);
    ASSERT_TRUE(texture);
    auto id = texture->id();
    auto serial = texture->serial();
    Texture moved = std::move(*texture);
    EXPECT_FALSE(texture->isValid());
    EXPECT_EQ(moved.id(), id);
    EXPECT_EQ(moved.serial(), serial);
    EXPECT_TRUE(glIsTexture(id));
    moved = Texture();
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(TextureTest, SerialsAreNotReusedLikeNames) {
    auto first = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(first);
    auto serial = first->serial();
    first.reset();
    auto second = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(second);
    EXPECT_NE(second->serial(), serial);
}

TEST_F(TextureTest, CanBeDroppedOnAThreadWithoutAContext) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    auto id = texture->id();
    std::thread([moved = std::move(*texture)]() mutable { moved = Texture(); }).join();
    glFinish();
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(TextureTest, SetsFilterAndWrap) {
    auto texture = Texture::create(1, 1, PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    GLint value = 0;
    glGetTextureParameteriv(texture->id(), GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTextureParameteriv(texture->id(), GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    texture->setFilter(Texture::Filter::Nearest);
    texture->setWrap(Texture::Wrap::Repeat);
    glGetTextureParameteriv(texture->id(), GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTextureParameteriv(texture->id(), GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
}

}  // namespace
}  // namespace quillora::gpu
