#include "render/loop/RenderManager.h"

#include <algorithm>

#include "model/global/RenderMutex.h"
#include "model/project/RenderSettings.h"
#include "output/diagnostics/PerformanceTracker.h"
#include "output/diagnostics/RenderProfiler.h"
#include "platform/clock/HostClock.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/log/Log.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora {

std::shared_ptr<RenderManager> RenderManager::make(HighPriorityRenderLoop::Options loopOptions) {
    std::shared_ptr<RenderManager> manager(new RenderManager(std::move(loopOptions)));
    std::weak_ptr<RenderManager> weak = manager;
    manager->fpsObserver_ = NotificationCenter::defaultCenter().addObserver("renderFPSChanged", [weak](const Notification&) {
        if (auto strong = weak.lock()) strong->applyFrameRate();
    });
    return manager;
}

RenderManager::RenderManager(HighPriorityRenderLoop::Options loopOptions) : loopOptions_(std::move(loopOptions)) {
    if (!loopOptions_.threadWillExit) loopOptions_.threadWillExit = [] { gpu::ContextFamily::releaseThreadContext(); };
}

RenderManager::~RenderManager() {
    if (renderLoop_) renderLoop_->setRunning(false);
}

void RenderManager::addConsumer(std::shared_ptr<RenderSubscriber> consumer) {
    std::weak_ptr<RenderManager> weak = weak_from_this();
    renderQueue().async([weak, consumer = std::move(consumer)] {
        auto manager = weak.lock();
        if (!manager) return;
        std::lock_guard guard(manager->lock_);
        const ConsumerList& list = *manager->consumers_;
        if (std::any_of(list.begin(), list.end(), [&](const auto& c) { return c->id == consumer->id; })) return;
        auto updated = std::make_shared<ConsumerList>(list);
        updated->push_back(consumer);
        manager->consumers_ = std::move(updated);
        if (manager->isStopped_) manager->startLoop();
    });
}

void RenderManager::removeConsumer(const std::shared_ptr<RenderSubscriber>& consumer) { removeConsumer(consumer->id); }

void RenderManager::removeConsumer(const UUID& id) {
    std::weak_ptr<RenderManager> weak = weak_from_this();
    renderQueue().async([weak, id] {
        if (auto manager = weak.lock()) manager->removeConsumerOnQueue(id);
    });
}

void RenderManager::removeConsumerOnQueue(const UUID& id) {
    std::shared_ptr<const ConsumerList> released;  // consumers die outside the lock
    std::lock_guard guard(lock_);
    auto updated = std::make_shared<ConsumerList>();
    for (const auto& consumer : *consumers_)
        if (consumer->id != id) updated->push_back(consumer);
    released = std::exchange(consumers_, std::move(updated));
    if (!consumers_->empty() && isStopped_) {
        startLoop();
    } else if (consumers_->empty() && !isStopped_) {
        stopLoop();
    }
}

void RenderManager::startLoop() {
    if (!isStopped_) return;
    double fps = RenderSettings::framesPerSecond(RenderSettings::currentFPS());
    std::weak_ptr<RenderManager> weak = weak_from_this();
    auto loop = HighPriorityRenderLoop::make(
        1.0 / fps,
        [weak] {
            if (auto manager = weak.lock()) manager->render();
        },
        loopOptions_);
    loop->start(std::exchange(stoppedLoop_, nullptr));
    renderLoop_ = std::move(loop);
    isStopped_ = false;
}

void RenderManager::stopLoop() {
    if (isStopped_) return;
    // The thread leaves after the wait in progress.
    if (renderLoop_) {
        renderLoop_->setRunning(false);
        stoppedLoop_ = std::move(renderLoop_);
    }
    isStopped_ = true;
}

void RenderManager::applyFrameRate() {
    int fps = RenderSettings::framesPerSecond(RenderSettings::currentFPS());
    auto loop = renderLoop();
    logf("[FPS-DEBUG-APPLY] render loop -> %d fps (running: %s)", fps, loop ? "true" : "false");
    if (loop) loop->setInterval(1.0 / fps);
}

void RenderManager::render() {
    if (isPaused()) return;
    if (auto interval = autoFrameRate_.tick(HostClock::mediaTime())) {
        if (auto loop = renderLoop()) loop->setInterval(std::max(0.0, *interval));
    }
    renderFrame();
}

void RenderManager::renderFrame() {
    PerformanceTracker::shared().beginFrame();

    RenderProfiler& profiler = RenderProfiler::shared();
    if (profiler.requestedEnabled()) {
        profiler.beginFrame();
    } else if (RenderProfiler::isActive.load()) {
        RenderProfiler::isActive.store(false);
        RenderProfiler::isolationArmed.store(false);
        profiler.reset();
        profiler.resetGPU();
    }

    QuilloraTextureManager::shared().clearEmbeddedChainRenders();

    {
        std::lock_guard frameLock(renderMutex());
        beginRenderPass();

        std::shared_ptr<const ConsumerList> consumers;
        {
            std::lock_guard guard(lock_);
            consumers = consumers_;
        }
        for (const auto& consumer : *consumers) {
            if (RenderProfiler::isActive.load(std::memory_order_relaxed) && profiler.isRenderThread()) {
                auto token = profiler.beginNode(consumer, std::nullopt, RenderProfileNodeKind::consumer);
                consumer->renderFrame();
                if (token) profiler.endNode(token->node, token->depth, token->isolated, token->start);
            } else {
                consumer->renderFrame();
            }
        }

        endRenderPass();
    }

    if (RenderProfiler::isActive.load()) profiler.endFrame();
    PerformanceTracker::shared().endFrame();
}

void RenderManager::setPaused(bool paused) {
    isPaused_.store(paused);
    if (auto loop = renderLoop()) loop->setPaused(paused);
}

bool RenderManager::isStopped() {
    std::lock_guard guard(lock_);
    return isStopped_;
}

std::shared_ptr<HighPriorityRenderLoop> RenderManager::renderLoop() {
    std::lock_guard guard(lock_);
    return renderLoop_;
}

std::vector<std::shared_ptr<RenderSubscriber>> RenderManager::consumers() {
    std::lock_guard guard(lock_);
    return *consumers_;
}

void RenderManager::teardown() {
    fpsObserver_.remove();
    std::shared_ptr<HighPriorityRenderLoop> loop;
    std::shared_ptr<const ConsumerList> released;
    {
        std::lock_guard guard(lock_);
        stopLoop();
        // Each loop finishes only after the one stopped before it.
        loop = stoppedLoop_;
        released = std::exchange(consumers_, std::make_shared<const ConsumerList>());
    }
    // At most one interval plus the frame in progress.
    if (loop) loop->waitUntilFinished(5.0);
}

}  // namespace quillora
