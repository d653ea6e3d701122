#include "platform/gpu/PixelFormat.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace quillora::gpu {
namespace {

struct FormatCase {
    PixelFormat format;
    unsigned internalFormat;
    unsigned clientFormat;
    unsigned type;
    std::size_t bytes;
    bool floating;
};

TEST(PixelFormatTest, DescribesEveryFormat) {
    const FormatCase cases[] = {
        {PixelFormat::RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
        {PixelFormat::BGRA8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false},
        {PixelFormat::RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, true},
        {PixelFormat::RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, true},
        {PixelFormat::R32F, GL_R32F, GL_RED, GL_FLOAT, 4, true},
        {PixelFormat::R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false},
        {PixelFormat::RGB8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(pixelFormatName(c.format));
        EXPECT_EQ(glInternalFormat(c.format), c.internalFormat);
        EXPECT_EQ(glFormat(c.format), c.clientFormat);
        EXPECT_EQ(glType(c.format), c.type);
        EXPECT_EQ(bytesPerPixel(c.format), c.bytes);
        EXPECT_EQ(isFloat(c.format), c.floating);
    }
}

}  // namespace
}  // namespace quillora::gpu
