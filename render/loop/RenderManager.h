#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "output/diagnostics/AutoFrameRateGovernor.h"
#include "platform/notify/NotificationCenter.h"
#include "render/loop/HighPriorityRenderLoop.h"
#include "render/loop/RenderSubscriber.h"

namespace quillora {

class AppState;

// Runs the frame: keeps the consumers, owns the render loop (running only while at least one
// consumer is subscribed), applies the chosen frame rate and the governor's interval, and each
// tick calls every consumer once, in subscription order, with the render mutex held.
class RenderManager : public std::enable_shared_from_this<RenderManager> {
public:
    // Options for the loops it starts (tests pass a virtual clock).
    static std::shared_ptr<RenderManager> make(HighPriorityRenderLoop::Options loopOptions = {});
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Both return at once; the change runs on the render queue.
    void addConsumer(std::shared_ptr<RenderSubscriber> consumer);
    void removeConsumer(const std::shared_ptr<RenderSubscriber>& consumer);
    void removeConsumer(const UUID& id);

    void applyFrameRate();

    // The tick: nothing while paused; otherwise the governor, then one frame.
    void render();
    // One frame; also called directly by the offline export while the manager is paused.
    void renderFrame();

    void setPaused(bool paused);
    bool isPaused() const { return isPaused_.load(std::memory_order_relaxed); }
    bool isStopped();
    std::shared_ptr<HighPriorityRenderLoop> renderLoop();
    std::vector<std::shared_ptr<RenderSubscriber>> consumers();

    // Removes the frame-rate observer, stops the loop and drops the consumers. Then waits for the
    // loop thread to let go of its GL context, so nothing renders while the process ends.
    void teardown();

    std::weak_ptr<AppState> appState;

private:
    using ConsumerList = std::vector<std::shared_ptr<RenderSubscriber>>;

    explicit RenderManager(HighPriorityRenderLoop::Options loopOptions);
    void startLoop();  // with lock_ held
    void stopLoop();   // with lock_ held
    void removeConsumerOnQueue(const UUID& id);

    HighPriorityRenderLoop::Options loopOptions_;
    std::shared_ptr<HighPriorityRenderLoop> renderLoop_;
    // The last stopped loop: its thread may still be inside a tick, and the next loop waits for it.
    std::shared_ptr<HighPriorityRenderLoop> stoppedLoop_;
    bool isStopped_ = true;
    std::atomic<bool> isPaused_{false};
    std::mutex lock_;
    // Replaced, never mutated in place, so the frame takes a shared copy without allocating.
    std::shared_ptr<const ConsumerList> consumers_ = std::make_shared<const ConsumerList>();
    NotificationObserver fpsObserver_;
    AutoFrameRateGovernor autoFrameRate_;
};

}  // namespace quillora
