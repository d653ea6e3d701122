#include "render/preview/ISFViewController.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "render/preview/PreviewSurface.h"
#include "render/preview/PreviewTextureSource.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using Image = std::shared_ptr<gpu::ImageBuffer>;

// The controller never looks inside an image; distinct stand-ins are enough to check identity.
Image makeImage() {
    auto owner = std::make_shared<int>(0);
    return Image(owner, reinterpret_cast<gpu::ImageBuffer*>(owner.get()));
}

class FakeSource : public PreviewTextureSource {
public:
    Image latestTexture() override { return latest; }
    Image cueTexture() override { return cue; }
    Image auditionTexture() override { return audition; }
    Image latest, cue, audition;
};

class FakeSurface : public PreviewSurface {
public:
    explicit FakeSurface(std::string kind = "GL") : kind_(std::move(kind)) {}
    std::string kindName() const override { return kind_; }
    void attachSharedContext(const std::shared_ptr<gpu::GLContext>&) override {}
    void layoutSurface() override {}
    void setTransform(float w, float h, float tx) override { transform = {w, h, tx}; }
    bool isEDR() const override { return kind_ == "EDR"; }
    Image prepareTexture(const Image&, const ISFRenderKit*) override { return nullptr; }
    void presentTexture(const Image& texture) override {
        std::unique_lock guard(mutex);
        presented.push_back(texture);
        presentCalls++;
        entered.notify_all();
        release.wait(guard, [&] { return !blocking || releases > 0; });
        if (blocking) releases--;
    }
    void waitForCalls(int count) {
        std::unique_lock guard(mutex);
        entered.wait(guard, [&] { return presentCalls >= count; });
    }
    void releaseOne() {
        std::lock_guard guard(mutex);
        releases++;
        release.notify_all();
    }
    void unblock() {
        std::lock_guard guard(mutex);
        blocking = false;
        release.notify_all();
    }

    std::vector<float> transform;
    std::mutex mutex;
    std::condition_variable entered, release;
    std::vector<Image> presented;
    int presentCalls = 0;
    bool blocking = false;
    int releases = 0;

private:
    std::string kind_;
};

class ISFViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = ISFViewController::make();
        controller->surfaceFactory = [this](bool wantsEDR) -> std::shared_ptr<PreviewSurface> {
            if (wantsEDR) return edrAvailable ? std::make_shared<FakeSurface>("EDR") : nullptr;
            return std::make_shared<FakeSurface>("GL");
        };
    }
    FakeSurface& surface() { return static_cast<FakeSurface&>(*controller->previewSurface()); }
    Image frame() {
        controller->renderFrame();
        controller->waitForPresentation();
        return surface().presented.empty() ? Image() : surface().presented.back();
    }

    std::shared_ptr<ISFViewController> controller;
    std::shared_ptr<FakeSource> compositor = std::make_shared<FakeSource>();
    bool edrAvailable = false;
};

TEST_F(ISFViewControllerTest, EditorPreviewPrefersCueThenAuditionThenMaster) {
    controller->isMain = true;
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    compositor->latest = makeImage();
    EXPECT_EQ(frame(), compositor->latest);
    compositor->audition = makeImage();
    EXPECT_EQ(frame(), compositor->audition);
    compositor->cue = makeImage();
    EXPECT_EQ(frame(), compositor->cue);
}

TEST_F(ISFViewControllerTest, OutputWindowShowsOnlyTheMasterOutput) {
    controller->isMain = false;
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    compositor->latest = makeImage();
    compositor->cue = makeImage();
    compositor->audition = makeImage();
    EXPECT_EQ(frame(), compositor->latest);
}

TEST_F(ISFViewControllerTest, SingleChainPreviewShowsItsRendererOrNothing) {
    auto lite = std::make_shared<FakeSource>();
    controller->isMain = true;
    controller->liteRenderer = lite;
    controller->viewDidLoad(false);
    lite->latest = makeImage();
    EXPECT_EQ(frame(), lite->latest);
    lite->latest.reset();
    controller->renderFrame();
    controller->waitForPresentation();
    ASSERT_EQ(surface().presented.size(), 2u);
    EXPECT_EQ(surface().presented.back(), nullptr);
}

TEST_F(ISFViewControllerTest, HiddenWindowGetsNoFramesUntilVisibleAgain) {
    testing::LogCapture capture;
    controller->isMain = true;
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    compositor->latest = makeImage();
    controller->updateWindowVisibility(true, false);
    controller->updateWindowVisibility(true, false);  // unchanged: no second line
    controller->renderFrame();
    controller->waitForPresentation();
    EXPECT_TRUE(surface().presented.empty());
    controller->updateWindowVisibility(false, false);
    EXPECT_EQ(frame(), compositor->latest);
    EXPECT_EQ(capture.linesStartingWith("[MINIMIZE-DEBUG-VISIBILITY]"),
              (std::vector<std::string>{"[MINIMIZE-DEBUG-VISIBILITY] preview isMain=true visible=false miniaturized=true",
                                        "[MINIMIZE-DEBUG-VISIBILITY] preview isMain=true visible=true miniaturized=false"}));
}

TEST_F(ISFViewControllerTest, SlowSurfaceGetsOnlyTheNewestFrame) {
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    surface().blocking = true;
    compositor->latest = makeImage();
    Image first = compositor->latest;
    controller->renderFrame();
    surface().waitForCalls(1);  // the drain is inside the first present
    std::vector<Image> produced;
    for (int i = 0; i < 5; ++i) {
        compositor->latest = makeImage();
        produced.push_back(compositor->latest);
        controller->renderFrame();
    }
    surface().unblock();
    controller->waitForPresentation();
    EXPECT_EQ(surface().presented, (std::vector<Image>{first, produced.back()}));
}

TEST_F(ISFViewControllerTest, SwappedSurfaceStillPresentsTheTextureHandedToTheOldOne) {
    edrAvailable = true;
    controller->isMain = true;
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    auto glSurface = std::static_pointer_cast<FakeSurface>(controller->previewSurface());
    glSurface->blocking = true;
    compositor->latest = makeImage();
    controller->renderFrame();
    glSurface->waitForCalls(1);
    Image waiting = makeImage();
    compositor->latest = waiting;
    controller->renderFrame();  // waits for the old surface

    testing::LogCapture capture;
    controller->updateSurfaceKind(true);
    auto edrSurface = std::static_pointer_cast<FakeSurface>(controller->previewSurface());
    EXPECT_EQ(edrSurface->kindName(), "EDR");
    glSurface->unblock();
    controller->waitForPresentation();
    EXPECT_EQ(glSurface->presented.back(), waiting);
    Image next = makeImage();
    compositor->latest = next;
    EXPECT_EQ(frame(), next);
    EXPECT_EQ(edrSurface->presented, std::vector<Image>{next});
    EXPECT_EQ(capture.linesStartingWith("[EDR-DEBUG-SWAP]"),
              std::vector<std::string>{"[EDR-DEBUG-SWAP] preview surface -> EDR (isMain=true)"});
}

TEST_F(ISFViewControllerTest, EDRUnavailableKeepsGLWithOneLine) {
    testing::LogCapture capture;
    controller->isMain = true;
    controller->renderer = compositor;
    controller->viewDidLoad(true);
    EXPECT_EQ(controller->previewSurface()->kindName(), "GL");
    auto installed = controller->previewSurface();
    controller->updateSurfaceKind(true);
    controller->updateSurfaceKind(true);  // the same value again changes nothing
    EXPECT_EQ(controller->previewSurface(), installed);
    EXPECT_EQ(capture.linesStartingWith("[EDR-DEBUG-SWAP]"),
              (std::vector<std::string>{"[EDR-DEBUG-SWAP] EDR surface unavailable, keeping GL",
                                        "[EDR-DEBUG-SWAP] EDR surface unavailable, keeping GL"}));
}

TEST_F(ISFViewControllerTest, OutputWindowsNeverSwitchToEDR) {
    edrAvailable = true;
    controller->isMain = false;
    controller->renderer = compositor;
    controller->viewDidLoad(false);
    auto installed = controller->previewSurface();
    controller->updateSurfaceKind(true);
    EXPECT_EQ(controller->previewSurface(), installed);
}

TEST_F(ISFViewControllerTest, TransformReachesTheInstalledSurface) {
    controller->viewDidLoad(false);
    controller->setSurfaceScale({-1, 1, 0});
    EXPECT_EQ(surface().transform, (std::vector<float>{-1, 1, 0}));
}

}  // namespace
}  // namespace quillora
