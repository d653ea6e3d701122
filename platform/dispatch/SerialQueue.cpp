#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>

#include "platform/dispatch/DelayedWork.h"

namespace quillora {
namespace {
thread_local SerialQueue* currentQueue = nullptr;
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        if (isCurrent()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

std::string SerialQueue::threadNameForLabel(const std::string& label) {
    std::string_view name = label;
    for (std::string_view prefix : {"com.quillora.", "com.tidewellforge."}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    return std::string(name.substr(0, 15));
}

SerialQueue* SerialQueue::current() { return currentQueue; }

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void SerialQueue::after(double seconds, std::function<void()> work) {
    DelayedWork::schedule(seconds, [this, work = std::move(work)]() mutable { async(std::move(work)); });
}

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), threadNameForLabel(label_).c_str());
    currentQueue = this;
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            if (work_.empty()) return;  // stopping and drained
            next = std::move(work_.front());
            work_.pop_front();
        }
        next();
    }
}

}  // namespace quillora
