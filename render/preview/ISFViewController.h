#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/SerialQueue.h"
#include "render/loop/RenderSubscriber.h"

namespace quillora {
namespace gpu {
class ImageBuffer;
}
class ISFRenderKit;
class PreviewSurface;
class PreviewTextureSource;
class RenderManager;

// The render side of every on-screen preview. Once per tick, on the render thread, it chooses the
// texture to show and hands it to its own presentation queue, where the installed surface draws
// it. The render thread never waits for drawing: the hand-over keeps only the newest frame, at
// most one drain is queued, and nothing is handed over while the window is hidden.
class ISFViewController : public RenderSubscriber, public std::enable_shared_from_this<ISFViewController> {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    using SurfaceFactory = std::function<std::shared_ptr<PreviewSurface>(bool wantsEDR)>;

    struct SurfaceScale {
        float w = 1;
        float h = 1;
        float tx = 0;
    };

    static std::shared_ptr<ISFViewController> make();
    ISFViewController(const ISFViewController&) = delete;
    ISFViewController& operator=(const ISFViewController&) = delete;

    // Set by the hosting view before the surface is made.
    std::weak_ptr<RenderManager> manager;
    std::weak_ptr<ISFRenderKit> renderKit;       // the open project's kit
    std::weak_ptr<PreviewTextureSource> renderer;      // the compositor, for whole-project previews
    std::weak_ptr<PreviewTextureSource> liteRenderer;  // a single-chain renderer
    bool isMain = false;
    double offset = 0;
    // Makes surfaces; returns null for a kind the platform cannot make (EDR here).
    SurfaceFactory surfaceFactory;
    // The UI embeds a newly installed surface's view (main thread); the old one may be null.
    std::function<void(const std::shared_ptr<PreviewSurface>& installed, const std::shared_ptr<PreviewSurface>& previous)>
        embedSurface;

    // Main thread.
    void viewDidLoad(bool hdrEnabled);
    void viewDidAppear();
    void viewWillDisappear();
    void subscribe();
    void unsubscribe();
    std::shared_ptr<PreviewSurface> makePreviewSurface(bool hdrEnabled);
    void installPreviewSurface(std::shared_ptr<PreviewSurface> surface);
    void updateSurfaceKind(bool hdrEnabled);
    void updateWindowVisibility(bool miniaturized, bool fullyOccluded);
    void setSurfaceScale(SurfaceScale scale);
    const std::shared_ptr<PreviewSurface>& previewSurface() const { return previewSurface_; }
    bool isViewLoaded() const { return viewLoaded_; }

    // Render thread.
    void renderFrame() override;
    void enqueuePresent(Image texture, std::shared_ptr<PreviewSurface> surface);

    // Presentation queue.
    void drainPendingPresents();

    // Waits until the presentation queue has run what was posted so far (tests, teardown).
    void waitForPresentation();

private:
    ISFViewController();
    Image chooseTexture();

    struct PendingPresent {
        Image texture;
        std::shared_ptr<PreviewSurface> textureSurface;
        bool hasTexture = false;
        bool isPresenting = false;
        std::shared_ptr<PreviewSurface> surface;
        bool isWindowVisible = true;
    };

    std::shared_ptr<PreviewSurface> previewSurface_;
    SurfaceScale surfaceScale_;
    bool viewLoaded_ = false;
    std::optional<bool> lastDeliveredHDR_;
    std::mutex handOverLock_;
    PendingPresent pending_;
    SerialQueue presentQueue_{"com.quillora.preview-present"};
};

}  // namespace quillora
