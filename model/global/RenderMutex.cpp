#include "model/global/RenderMutex.h"

#include <atomic>

#include "platform/clock/HostClock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

std::atomic<bool> inRenderPass{false};
// Which thread set the flag: the flag answers only for that thread.
thread_local bool frameThreadMarker = false;

uint64_t hostUptime() { return HostClock::uptimeNanoseconds(); }
std::atomic<uint64_t (*)()> uptimeSource{&hostUptime};

}  // namespace

std::mutex& renderMutex() {
    static auto* mutex = new std::mutex();  // never released
    return *mutex;
}

bool isInRenderPass() { return frameThreadMarker && inRenderPass.load(std::memory_order_relaxed); }

void beginRenderPass() {
    frameThreadMarker = true;
    inRenderPass.store(true, std::memory_order_relaxed);
}

void endRenderPass() {
    inRenderPass.store(false, std::memory_order_relaxed);
    frameThreadMarker = false;
}

void renderMutexWrite(std::function<void()> write) {
    // Checked first so a frame driven from the main thread (tests, tools) still sees its own writes.
    if (isInRenderPass()) {
        write();
        return;
    }
    if (!MainQueue::isMainThread()) {
        std::lock_guard lock(renderMutex());
        write();
        return;
    }
    uint64_t postedAt = uptimeSource.load()();
    renderMutexWriteQueue().async([write = std::move(write), postedAt] {
        std::lock_guard lock(renderMutex());
        double waitedMs = static_cast<double>(uptimeSource.load()() - postedAt) / 1'000'000.0;
        if (waitedMs > 20.0) {
            logf("[TLREC-DEBUG-WRITELAG] main-thread write waited %.2f ms for renderMutex", waitedMs);
        }
        write();
    });
}

void setRenderWriteUptimeSourceForTesting(uint64_t (*source)()) { uptimeSource.store(source ? source : &hostUptime); }

SerialQueue& renderQueue() {
    static auto* queue = new SerialQueue("com.tidewellforge.renderQueue");
    return *queue;
}

SerialQueue& dspQueue() {
    static auto* queue = new SerialQueue("com.tidewellforge.dspQueue");
    return *queue;
}

SerialQueue& renderMutexWriteQueue() {
    static auto* queue = new SerialQueue("com.quillora.renderMutexWrites");
    return *queue;
}

}  // namespace quillora
