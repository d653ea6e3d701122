#include "platform/gpu/GLPixelFormat.h"

#include <gtest/gtest.h>

namespace quillora::gpu {
namespace {

TEST(GLPixelFormatTest, KeepsKnownAttributesUpToTheTerminator) {
    auto format = GLPixelFormat::fromAttributes({GLPixelFormat::Accelerated, GLPixelFormat::AllowOfflineRenderers, 0,
                                                 GLPixelFormat::Accelerated});
    ASSERT_TRUE(format);
    EXPECT_EQ(format->attributes, (std::vector<int>{73, 96}));
    EXPECT_TRUE(format->hasAttribute(GLPixelFormat::Accelerated));
    EXPECT_EQ(format->majorVersion, 4);
    EXPECT_EQ(format->minorVersion, 5);
    EXPECT_TRUE(format->coreProfile);
    EXPECT_EQ(format->description(), "OpenGL 4.5 core, RGBA8");
}

TEST(GLPixelFormatTest, RefusesUnknownAttributes) {
    EXPECT_FALSE(GLPixelFormat::fromAttributes({GLPixelFormat::AllowOfflineRenderers, 12345, 0}));
}

}  // namespace
}  // namespace quillora::gpu
