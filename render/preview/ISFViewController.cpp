#include "render/preview/ISFViewController.h"

#include <utility>

#include "platform/log/Log.h"
#include "render/kit/ISFRenderKit.h"
#include "render/loop/RenderManager.h"
#include "render/preview/PreviewSurface.h"
#include "render/preview/PreviewTextureSource.h"

namespace quillora {

std::shared_ptr<ISFViewController> ISFViewController::make() {
    return std::shared_ptr<ISFViewController>(new ISFViewController());
}

ISFViewController::ISFViewController() = default;

void ISFViewController::viewDidLoad(bool hdrEnabled) {
    viewLoaded_ = true;
    installPreviewSurface(makePreviewSurface(hdrEnabled));
}

void ISFViewController::viewDidAppear() { subscribe(); }

void ISFViewController::viewWillDisappear() { unsubscribe(); }

void ISFViewController::subscribe() {
    if (auto renderManager = manager.lock()) renderManager->addConsumer(shared_from_this());
}

void ISFViewController::unsubscribe() {
    if (auto renderManager = manager.lock()) renderManager->removeConsumer(id);
}

std::shared_ptr<PreviewSurface> ISFViewController::makePreviewSurface(bool hdrEnabled) {
    bool wantsEDR = hdrEnabled && isMain && !renderer.expired();
    if (!surfaceFactory) return nullptr;
    if (wantsEDR) {
        if (auto edr = surfaceFactory(true)) return edr;
        logLine("[EDR-DEBUG-SWAP] EDR surface unavailable, keeping GL");
    }
    return surfaceFactory(false);
}

void ISFViewController::installPreviewSurface(std::shared_ptr<PreviewSurface> surface) {
    if (!surface) return;
    auto previous = previewSurface_;
    if (embedSurface) embedSurface(surface, previous);
    previewSurface_ = surface;
    auto kit = renderKit.lock();
    surface->attachSharedContext(kit ? kit->context : nullptr);
    surface->setTransform(surfaceScale_.w, surfaceScale_.h, surfaceScale_.tx);
    surface->layoutSurface();
    {
        std::lock_guard guard(handOverLock_);
        pending_.surface = surface;  // a texture already waiting keeps the surface it was handed to
    }
    if (previous || surface->isEDR()) {
        logf("[EDR-DEBUG-SWAP] preview surface -> %s (isMain=%s)", surface->kindName().c_str(), isMain ? "true" : "false");
    }
}

void ISFViewController::updateSurfaceKind(bool hdrEnabled) {
    // The project's switch is delivered with duplicates removed.
    if (lastDeliveredHDR_ == hdrEnabled) return;
    lastDeliveredHDR_ = hdrEnabled;
    if (!viewLoaded_) return;
    bool wantsEDR = hdrEnabled && isMain && !renderer.expired();
    if ((previewSurface_ && previewSurface_->isEDR() != wantsEDR) || (!previewSurface_ && wantsEDR)) {
        auto surface = makePreviewSurface(hdrEnabled);
        // A GL surface made because EDR is unavailable is not a change of kind.
        if (surface && (!previewSurface_ || surface->isEDR() != previewSurface_->isEDR()))
            installPreviewSurface(std::move(surface));
    }
}

void ISFViewController::updateWindowVisibility(bool miniaturized, bool fullyOccluded) {
    bool visible = !miniaturized && !fullyOccluded;
    bool changed;
    {
        std::lock_guard guard(handOverLock_);
        changed = pending_.isWindowVisible != visible;
        pending_.isWindowVisible = visible;
    }
    if (changed) {
        logf("[MINIMIZE-DEBUG-VISIBILITY] preview isMain=%s visible=%s miniaturized=%s", isMain ? "true" : "false",
             visible ? "true" : "false", miniaturized ? "true" : "false");
    }
}

void ISFViewController::setSurfaceScale(SurfaceScale scale) {
    surfaceScale_ = scale;
    if (previewSurface_) previewSurface_->setTransform(scale.w, scale.h, scale.tx);
}

ISFViewController::Image ISFViewController::chooseTexture() {
    Image chosen;
    if (auto compositor = renderer.lock()) {
        if (isMain) {
            chosen = compositor->cueTexture();
            if (!chosen) chosen = compositor->auditionTexture();
        }
        if (!chosen) chosen = compositor->latestTexture();
    }
    if (!chosen) {
        if (auto lite = liteRenderer.lock()) chosen = lite->latestTexture();
    }
    return chosen;
}

void ISFViewController::renderFrame() {
    Image chosen = chooseTexture();
    std::shared_ptr<PreviewSurface> surface;
    bool visible;
    {
        std::lock_guard guard(handOverLock_);
        surface = pending_.surface;
        visible = pending_.isWindowVisible;
    }
    if (!visible) return;  // hidden frames are skipped, not queued
    Image toPresent = chosen;
    if (surface) {
        auto kit = renderKit.lock();
        if (Image prepared = surface->prepareTexture(chosen, kit.get())) toPresent = std::move(prepared);
    }
    enqueuePresent(std::move(toPresent), std::move(surface));
}

void ISFViewController::enqueuePresent(Image texture, std::shared_ptr<PreviewSurface> surface) {
    Image dropped;
    std::shared_ptr<PreviewSurface> droppedSurface;
    {
        std::lock_guard guard(handOverLock_);
        dropped = std::exchange(pending_.texture, std::move(texture));
        droppedSurface = std::exchange(pending_.textureSurface, std::move(surface));
        pending_.hasTexture = true;
        if (pending_.isPresenting) return;  // the running drain presents the newest texture
        pending_.isPresenting = true;
    }
    std::weak_ptr<ISFViewController> weak = weak_from_this();
    presentQueue_.async([weak] {
        if (auto controller = weak.lock()) controller->drainPendingPresents();
    });
}

void ISFViewController::drainPendingPresents() {
    std::unique_lock guard(handOverLock_);
    while (pending_.hasTexture) {
        Image texture = std::move(pending_.texture);
        auto surface = std::move(pending_.textureSurface);
        pending_.texture.reset();
        pending_.textureSurface.reset();
        pending_.hasTexture = false;
        guard.unlock();
        if (surface) surface->presentTexture(texture);
        guard.lock();
    }
    pending_.isPresenting = false;
}

void ISFViewController::waitForPresentation() { presentQueue_.sync([] {}); }

}  // namespace quillora
