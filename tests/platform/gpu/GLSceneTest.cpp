#include "platform/gpu/GLScene.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLContext.h"
#include "platform/gpu/Texture.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

TEST(GLSceneTest, AlwaysHasTheFamilyFormat) {
    auto format = GLScene::defaultPixelFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->majorVersion, 4);
    EXPECT_EQ(format->minorVersion, 5);
    EXPECT_TRUE(format->coreProfile);
    EXPECT_NE(GLScene::glDisplayMaskForAllScreens(), 0u);
}

class GLSceneFlushTest : public testing::HeadlessGL {};

TEST_F(GLSceneFlushTest, FlushingTheCurrentContextLetsOtherContextsSeeItsWork) {
    auto context = ContextFamily::threadContext();
    ASSERT_TRUE(context && context->isCurrent());
    GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    GLScene::flushContext(*context);
    // The other thread's wait does not flush this context: only the flush above submits the fence.
    GLenum status = GL_WAIT_FAILED;
    std::thread([&] {
        ContextFamily::ensureCurrent();
        status = glClientWaitSync(sync, 0, 10'000'000'000ull);
    }).join();
    EXPECT_TRUE(status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED) << std::hex << status;
    glDeleteSync(sync);
}

TEST_F(GLSceneFlushTest, FlushingAContextCurrentElsewhereDoesNothing) {
    auto other = ContextFamily::createContext();
    ASSERT_TRUE(other);
    GLScene::flushContext(*other);
    EXPECT_TRUE(ContextFamily::threadContext()->isCurrent());
}

}  // namespace
}  // namespace quillora::gpu
