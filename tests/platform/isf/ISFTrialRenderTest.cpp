#include "platform/isf/ISFTrialRender.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/GLScene.h"
#include "platform/isf/ISFGLScene.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::isf {
namespace {

using Status = ISFTrialRender::Status;
const std::filesystem::path kFixtures = std::filesystem::path(QUILLORA_FIXTURES_DIR) / "isf";

class ISFTrialRenderTest : public testing::HeadlessGL {};

TEST_F(ISFTrialRenderTest, AReadySceneComesBackUsableOnThisThread) {
    auto outcome =
        ISFTrialRender::runFile(kFixtures / "tests/Test-Functionality.fs", {32, 32}, std::chrono::minutes(2));
    ASSERT_EQ(outcome.status, Status::Ready);
    ASSERT_TRUE(outcome.scene);
    EXPECT_TRUE(outcome.errDict.empty());
    auto out = outcome.scene->allocAndRenderToBufferSized({4, 4}, false, 0.0);
    ASSERT_TRUE(out);
    auto pixels = out->texture().readPixels();
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
}

TEST_F(ISFTrialRenderTest, ABrokenShaderFailsWithItsErrors) {
    auto trial = ISFTrialRender::start([](ISFGLScene& scene) { scene.useSource("/*{}*/\nvoid main() { oops(); }\n"); },
                                       {8, 8}, gpu::ContextFamily::root(), *gpu::GLScene::defaultPixelFormat());
    auto outcome = trial->wait(std::chrono::minutes(2));
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_NE(outcome.errDict["fragErrLog"].find("line 2"), std::string::npos) << outcome.errDict["fragErrLog"];
}

TEST_F(ISFTrialRenderTest, AWorkerPastTheDeadlineTimesOutAndMayFinishLater) {
    // The load blocks until the test lets it go, standing in for a shader that takes too long.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    auto trial = ISFTrialRender::start(
        [&](ISFGLScene& scene) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return go; });
            scene.useFile(kFixtures / "tests/Test-Functionality.fs");
        },
        {8, 8}, gpu::ContextFamily::root(), *gpu::GLScene::defaultPixelFormat());
    auto late = trial->wait(std::chrono::milliseconds(0));
    EXPECT_EQ(late.status, Status::TimedOut);
    EXPECT_FALSE(late.scene);
    EXPECT_NE(late.errDict["timeoutErrLog"].find("did not compile and render"), std::string::npos);
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    EXPECT_EQ(trial->wait(std::chrono::minutes(2)).status, Status::Ready);
}

}  // namespace
}  // namespace quillora::isf
