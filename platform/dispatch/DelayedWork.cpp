#include "platform/dispatch/DelayedWork.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace quillora {
namespace {

class TimerThread {
public:
    TimerThread() {
        std::thread([this] { run(); }).detach();
    }

    void schedule(std::chrono::steady_clock::time_point due, std::function<void()> post) {
        {
            std::lock_guard lock(mutex_);
            pending_.emplace(due, std::move(post));
        }
        wake_.notify_one();
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "delayed-work");
        std::unique_lock lock(mutex_);
        for (;;) {
            if (pending_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = pending_.begin();
            if (std::chrono::steady_clock::now() < first->first) {
                wake_.wait_until(lock, first->first);
                continue;
            }
            auto post = std::move(first->second);
            pending_.erase(first);
            lock.unlock();
            post();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> pending_;
};

TimerThread& timerThread() {
    static auto* shared = new TimerThread();  // lives for the process
    return *shared;
}

}  // namespace

void DelayedWork::schedule(double seconds, std::function<void()> post) {
    if (!(seconds > 0)) {
        post();
        return;
    }
    auto due = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    timerThread().schedule(due, std::move(post));
}

}  // namespace quillora
