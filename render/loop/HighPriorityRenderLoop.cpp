#include "render/loop/HighPriorityRenderLoop.h"

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/log/Log.h"

namespace quillora {

std::shared_ptr<HighPriorityRenderLoop> HighPriorityRenderLoop::make(double intervalSeconds,
                                                                     std::function<void()> callback, Options options) {
    return std::shared_ptr<HighPriorityRenderLoop>(
        new HighPriorityRenderLoop(intervalSeconds, std::move(callback), std::move(options)));
}

HighPriorityRenderLoop::HighPriorityRenderLoop(double intervalSeconds, std::function<void()> callback,
                                               Options options)
    : interval_(std::isfinite(intervalSeconds) && intervalSeconds >= 0 ? intervalSeconds : 0),
      callback_(std::move(callback)),
      options_(std::move(options)) {
    if (!options_.clock) options_.clock = RenderLoopClock::host();
}

void HighPriorityRenderLoop::start(std::shared_ptr<HighPriorityRenderLoop> previous) {
    {
        std::lock_guard guard(lock_);
        if (running_) return;
        running_ = true;
        finished_ = false;
        paused_ = false;
        previous_ = std::move(previous);
    }

    // The thread holds the loop only weakly until its body begins.
    auto* weakLoop = new std::weak_ptr<HighPriorityRenderLoop>(weak_from_this());

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    bool realTime = false;
    if (options_.elevatePriority) {
        // Round-robin real-time at a modest level: above every normal thread, below the audio
        // threads that real-time audio stacks run higher. Refused without the privilege; then
        // the thread runs at normal priority.
        sched_param parameters{};
        parameters.sched_priority = std::min(10, sched_get_priority_max(SCHED_RR));
        realTime = pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
                   pthread_attr_setschedpolicy(&attributes, SCHED_RR) == 0 &&
                   pthread_attr_setschedparam(&attributes, &parameters) == 0;
    }
    pthread_t thread{};
    int result = pthread_create(&thread, &attributes, &HighPriorityRenderLoop::threadBody, weakLoop);
    if (result != 0 && realTime) {
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        result = pthread_create(&thread, &attributes, &HighPriorityRenderLoop::threadBody, weakLoop);
    }
    pthread_attr_destroy(&attributes);

    std::lock_guard guard(lock_);
    if (result != 0) {
        delete weakLoop;
        running_ = false;
        finished_ = true;
        previous_.reset();
        logf("[RENDERLOOP-DEBUG-START] could not start the render thread (error %d)", result);
        finishedSignal_.notify_all();
        return;
    }
    thread_ = thread;
    hasThread_ = true;
}

void* HighPriorityRenderLoop::threadBody(void* argument) {
    std::unique_ptr<std::weak_ptr<HighPriorityRenderLoop>> weakLoop(
        static_cast<std::weak_ptr<HighPriorityRenderLoop>*>(argument));
    // Linux keeps 15 characters of a thread name: the label's short form.
    pthread_setname_np(pthread_self(), "render-loop");
    if (auto loop = weakLoop->lock()) {
        weakLoop.reset();
        loop->run();
    }
    return nullptr;
}

void HighPriorityRenderLoop::run() {
    std::shared_ptr<HighPriorityRenderLoop> previous;
    {
        std::lock_guard guard(lock_);
        previous = std::move(previous_);
    }
    if (previous) {
        // Even when stopped meanwhile: a loop started after this one relies on this one
        // finishing only after the previous one has.
        std::unique_lock guard(previous->lock_);
        previous->finishedSignal_.wait(guard, [&] { return previous->finished_; });
    }
    previous.reset();

    RenderLoopClock& clock = *options_.clock;
    const double ticksPerNanosecond =
        static_cast<double>(clock.timebaseDenominator()) / static_cast<double>(clock.timebaseNumerator());
    uint64_t anchor = clock.now();

    bool running, paused;
    double interval;
    {
        std::lock_guard guard(lock_);
        running = running_;
        paused = paused_;
        interval = interval_;
    }

    if (running) {
        const auto shortWait = static_cast<uint64_t>(static_cast<double>(shortWaitNanoseconds) * ticksPerNanosecond);
        for (;;) {
            if (!paused) callback_();

            double ticks = interval * 1e9 * ticksPerNanosecond;
            if (!std::isfinite(ticks) || ticks <= -1.0 || ticks >= 18446744073709551616.0) {
                logf("[RENDERLOOP-DEBUG-FATAL] interval %f cannot be paced", interval);
                std::abort();
            }
            const auto intervalTicks = static_cast<uint64_t>(ticks);

            anchor += intervalTicks;
            uint64_t now = clock.now();
            if (now < anchor) {
                clock.sleepUntil(anchor);
            } else {
                anchor = now + intervalTicks;
                clock.sleepUntil(now + shortWait);
            }

            std::lock_guard guard(lock_);
            paused = paused_;
            interval = interval_;
            running = running_;
            if (!running) break;
        }
    }

    if (options_.threadWillExit) options_.threadWillExit();

    std::lock_guard guard(lock_);
    running_ = false;
    finished_ = true;
    finishedSignal_.notify_all();
}

void HighPriorityRenderLoop::setRunning(bool running) {
    std::lock_guard guard(lock_);
    running_ = running;
}

void HighPriorityRenderLoop::setPaused(bool paused) {
    std::lock_guard guard(lock_);
    paused_ = paused;
}

void HighPriorityRenderLoop::setInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    std::lock_guard guard(lock_);
    interval_ = seconds;
}

bool HighPriorityRenderLoop::running() {
    std::lock_guard guard(lock_);
    return running_;
}

bool HighPriorityRenderLoop::finished() {
    std::lock_guard guard(lock_);
    return finished_;
}

bool HighPriorityRenderLoop::paused() {
    std::lock_guard guard(lock_);
    return paused_;
}

double HighPriorityRenderLoop::interval() {
    std::lock_guard guard(lock_);
    return interval_;
}

bool HighPriorityRenderLoop::hasThread() {
    std::lock_guard guard(lock_);
    return hasThread_;
}

bool HighPriorityRenderLoop::waitUntilFinished(double timeoutSeconds) {
    std::unique_lock guard(lock_);
    return finishedSignal_.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [this] { return finished_; });
}

}  // namespace quillora
