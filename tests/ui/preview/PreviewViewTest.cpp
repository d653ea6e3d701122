#include "ui/preview/PreviewView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"
#include "render/loop/RenderManager.h"
#include "render/preview/ISFViewController.h"
#include "tests/render/preview/QuadrantPatternSubscriber.h"
#include "tests/ui/QtTestApplication.h"
#include "ui/preview/GLPreviewSurface.h"

namespace quillora {
namespace {

struct Quadrants {
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};

Quadrants quadrantsOf(const QImage& image) {
    int w = image.width(), h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
            image.pixel(3 * w / 4, 3 * h / 4)};
}

constexpr QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);

class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        QUILLORA_REQUIRE_WINDOWS();
        manager = RenderManager::make();
        subscriber = std::make_shared<testing::QuadrantPatternSubscriber>(64);
        controller = ISFViewController::make();
        controller->manager = manager;
        controller->renderer = subscriber;
        controller->isMain = true;
        view = std::make_unique<PreviewView>(controller);
        view->resize(64, 64);
        manager->addConsumer(subscriber);  // renders before the preview's own per-frame call
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override {
        view.reset();
        if (manager) manager->teardown();
        renderQueue().sync([] {});
    }
    GLBufferView* glView() {
        auto* surface = dynamic_cast<GLPreviewSurface*>(controller->previewSurface().get());
        return surface ? surface->glView() : nullptr;
    }
    // Waits until the view has drawn a frame, then grabs what it shows.
    QImage shownFrame() {
        int before = glView()->mailbox()->drawRequests();
        EXPECT_TRUE(QTest::qWaitFor([&] { return glView()->mailbox()->drawRequests() > before + 1; }, 20000));
        QCoreApplication::processEvents();
        return glView()->grabFramebuffer();
    }

    std::shared_ptr<RenderManager> manager;
    std::shared_ptr<testing::QuadrantPatternSubscriber> subscriber;
    std::shared_ptr<ISFViewController> controller;
    std::unique_ptr<PreviewView> view;
};

TEST_F(PreviewViewTest, ShowsTheTextureTheRenderThreadPublished) {
    ASSERT_TRUE(glView());
    auto q = quadrantsOf(shownFrame());
    EXPECT_EQ(q.topLeft, red);
    EXPECT_EQ(q.topRight, green);
    EXPECT_EQ(q.bottomLeft, blue);
    EXPECT_EQ(q.bottomRight, white);
}

TEST_F(PreviewViewTest, FlipAndSplitTransformsMoveTheImage) {
    controller->setSurfaceScale({-1, 1, 0});  // mirrored left to right
    auto mirrored = quadrantsOf(shownFrame());
    EXPECT_EQ(mirrored.topLeft, green);
    EXPECT_EQ(mirrored.topRight, red);
    EXPECT_EQ(mirrored.bottomLeft, white);

    controller->setSurfaceScale({2, 1, 0.5f});  // the left half across the whole view
    auto leftHalf = quadrantsOf(shownFrame());
    EXPECT_EQ(leftHalf.topLeft, red);
    EXPECT_EQ(leftHalf.topRight, red);
    EXPECT_EQ(leftHalf.bottomRight, blue);
}

TEST_F(PreviewViewTest, SameBufferPresentedTwiceIsDrawnOnce) {
    manager->teardown();
    renderQueue().sync([] {});
    auto surface = std::make_shared<GLPreviewSurface>();
    auto buffer = subscriber->latestTexture();
    ASSERT_TRUE(buffer);
    surface->presentTexture(buffer);
    surface->presentTexture(buffer);
    EXPECT_EQ(surface->glView()->mailbox()->drawRequests(), 1);
    buffer->setContentTimestamp(buffer->contentTimestamp() + 1);  // new content in the same buffer
    surface->presentTexture(buffer);
    EXPECT_EQ(surface->glView()->mailbox()->drawRequests(), 2);
    delete surface->view();
}

TEST_F(PreviewViewTest, HidingUnsubscribesAndShowingSubscribesAgain) {
    auto subscribed = [&] {
        renderQueue().sync([] {});
        for (auto& consumer : manager->consumers())
            if (consumer->id == controller->id) return true;
        return false;
    };
    EXPECT_TRUE(subscribed());
    view->hide();
    EXPECT_FALSE(subscribed());
    view->show();
    EXPECT_TRUE(subscribed());
}

}  // namespace
}  // namespace quillora
