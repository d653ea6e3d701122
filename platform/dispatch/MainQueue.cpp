#include "platform/dispatch/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dispatch/DelayedWork.h"

namespace quillora {
namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id mainThreadId = std::this_thread::get_id();

struct State {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> waiting;
    MainQueue::Executor executor;
};

State& state() {
    static auto* shared = new State();
    return *shared;
}

}  // namespace

void MainQueue::async(std::function<void()> work) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (s.executor) {
        auto executor = s.executor;
        lock.unlock();
        executor(std::move(work));
        return;
    }
    s.waiting.push_back(std::move(work));
    lock.unlock();
    s.posted.notify_all();
}

void MainQueue::after(double seconds, std::function<void()> work) {
    DelayedWork::schedule(seconds, [work = std::move(work)]() mutable { async(std::move(work)); });
}

void MainQueue::setExecutor(Executor executor) {
    State& s = state();
    std::deque<std::function<void()>> waiting;
    {
        std::lock_guard lock(s.mutex);
        s.executor = executor;
        waiting.swap(s.waiting);
    }
    if (executor) {
        for (auto& work : waiting) executor(std::move(work));
    }
}

int MainQueue::drain() {
    State& s = state();
    int count = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(s.mutex);
            if (s.waiting.empty()) return count;
            next = std::move(s.waiting.front());
            s.waiting.pop_front();
        }
        next();
        ++count;
    }
}

bool MainQueue::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    State& s = state();
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        drain();
        if (done()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return done();
        // Short waits so a predicate set by another thread without a post is seen too.
        std::unique_lock lock(s.mutex);
        s.posted.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(2)),
                            [&] { return !s.waiting.empty(); });
    }
}

bool MainQueue::isMainThread() { return std::this_thread::get_id() == mainThreadId; }

}  // namespace quillora
