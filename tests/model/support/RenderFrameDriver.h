#pragma once

// Drives render passes for model tests: a frame runs on a thread of its own that holds the
// render mutex and marks the pass, as the render loop does.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora::testing {

inline void runFrame(const std::function<void()>& body) {
    std::thread renderThread([&] {
        std::lock_guard frame(renderMutex());
        beginRenderPass();
        body();
        endRenderPass();
    });
    renderThread.join();
}

// Waits until every render-side write posted so far has been applied.
inline void waitForRenderWrites() { renderMutexWriteQueue().sync([] {}); }
// Waits until every task posted to the render queue so far has run.
inline void waitForRenderQueue() { renderQueue().sync([] {}); }
// Settles main-thread posts into the render side and back: writes, render queue, main queue.
inline void settle() {
    waitForRenderQueue();
    waitForRenderWrites();
    MainQueue::drain();
    waitForRenderWrites();
}

// A frame held open on another thread until released, so posted writes must wait for it.
class HeldFrame {
public:
    HeldFrame() {
        thread_ = std::thread([this] {
            std::lock_guard frame(renderMutex());
            beginRenderPass();
            std::unique_lock guard(mutex_);
            started_ = true;
            signal_.notify_all();
            signal_.wait(guard, [this] { return released_; });
            endRenderPass();
        });
        std::unique_lock guard(mutex_);
        signal_.wait(guard, [this] { return started_; });
    }
    ~HeldFrame() { release(); }
    void release() {
        {
            std::lock_guard guard(mutex_);
            if (released_) return;
            released_ = true;
        }
        signal_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool started_ = false;
    bool released_ = false;
    std::thread thread_;
};

}  // namespace quillora::testing
