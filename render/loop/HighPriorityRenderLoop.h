#pragma once

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "render/loop/RenderLoopClock.h"

namespace quillora {

// The clock of every rendered frame: one dedicated high-priority thread that calls the callback
// once per interval, paced with absolute deadlines so the mean rate matches the interval. After a
// late turn it waits only 0.3 ms and re-anchors instead of running catch-up turns back to back.
class HighPriorityRenderLoop : public std::enable_shared_from_this<HighPriorityRenderLoop> {
public:
    struct Options {
        std::shared_ptr<RenderLoopClock> clock = RenderLoopClock::host();
        // Tests that drive a virtual clock leave the thread at normal priority.
        bool elevatePriority = true;
        // Runs on the loop thread after its last turn, before the loop reports finished: the
        // owner releases what the thread holds (its GL context) while the thread still lives.
        std::function<void()> threadWillExit;
    };

    static constexpr const char* threadName = "com.quillora.render-loop";
    static constexpr size_t stackSize = 8u * 1024u * 1024u;
    static constexpr uint64_t shortWaitNanoseconds = 300'000;

    static std::shared_ptr<HighPriorityRenderLoop> make(double intervalSeconds, std::function<void()> callback,
                                                        Options options);
    static std::shared_ptr<HighPriorityRenderLoop> make(double intervalSeconds, std::function<void()> callback) {
        return make(intervalSeconds, std::move(callback), Options());
    }
    HighPriorityRenderLoop(const HighPriorityRenderLoop&) = delete;
    HighPriorityRenderLoop& operator=(const HighPriorityRenderLoop&) = delete;

    // Starts the thread; a second call while running does nothing. A loop object is started at
    // most once: owners make a new one for every start. With a previous loop, the thread's first
    // turn waits until that loop has finished, so a stop and restart never runs two turns at once.
    void start(std::shared_ptr<HighPriorityRenderLoop> previous = nullptr);

    // The owner's writes; each takes effect when the thread re-reads after its current wait.
    void setRunning(bool running);
    void setPaused(bool paused);
    // Stores a finite, non-negative interval; anything else keeps the current one.
    void setInterval(double seconds);

    bool running();
    bool finished();
    bool paused();
    double interval();
    bool hasThread();

    // Waits until the thread body has returned (teardown and tests).
    bool waitUntilFinished(double timeoutSeconds);

private:
    HighPriorityRenderLoop(double intervalSeconds, std::function<void()> callback, Options options);
    static void* threadBody(void* weakLoop);
    void run();

    std::mutex lock_;
    std::condition_variable finishedSignal_;
    bool running_ = false;
    bool finished_ = true;
    bool paused_ = false;
    double interval_;
    bool hasThread_ = false;
    pthread_t thread_{};
    std::function<void()> callback_;
    Options options_;
    std::shared_ptr<HighPriorityRenderLoop> previous_;
};

}  // namespace quillora
