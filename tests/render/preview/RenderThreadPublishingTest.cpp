#include <gtest/gtest.h>

#include <thread>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/ImageBuffer.h"
#include "render/loop/RenderManager.h"
#include "tests/render/preview/QuadrantPatternSubscriber.h"
#include "tests/support/HeadlessGL.h"

namespace quillora {
namespace {

// A consumer renders on the render thread and publishes into the texture registry; another
// thread reads the image back through the fence and finds the right pixels.
TEST(RenderThreadPublishingTest, FrameRenderedOnTheRenderThreadReadsBackCorrectlyElsewhere) {
    QUILLORA_REQUIRE_GL();
    auto manager = RenderManager::make();
    auto subscriber = std::make_shared<testing::QuadrantPatternSubscriber>(8);
    manager->addConsumer(subscriber);
    ASSERT_TRUE(subscriber->waitForFrames(3));
    manager->teardown();
    renderQueue().sync([] {});

    EXPECT_NE(subscriber->renderThread.load(), std::this_thread::get_id());
    auto image = QuilloraTextureManager::shared().peekTexture(subscriber->id);
    ASSERT_TRUE(image);
    image->waitUntilReadable();
    auto pixels = image->texture().readPixels();
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    auto at = [&](int x, int y) {  // GL rows: y = 0 is the bottom
        size_t i = (static_cast<size_t>(y) * 8 + static_cast<size_t>(x)) * 4;
        return std::array<int, 4>{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    EXPECT_EQ(at(1, 6), (std::array<int, 4>{255, 0, 0, 255}));      // top left
    EXPECT_EQ(at(6, 6), (std::array<int, 4>{0, 255, 0, 255}));      // top right
    EXPECT_EQ(at(1, 1), (std::array<int, 4>{0, 0, 255, 255}));      // bottom left
    EXPECT_EQ(at(6, 1), (std::array<int, 4>{255, 255, 255, 255}));  // bottom right
}

}  // namespace
}  // namespace quillora
