#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quillora {

// A named FIFO queue served by one thread of its own. The thread carries a short form of the
// label (Linux keeps 15 characters); the label itself stays whole for logs.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Runs what is already queued, then joins the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(std::function<void()> work);
    // Runs the work on the queue and waits for it. Called from the queue itself it runs inline
    // instead of deadlocking.
    void sync(const std::function<void()>& work);
    // Posts the work after a delay in seconds (no earlier; a negative delay posts at once).
    void after(double seconds, std::function<void()> work);

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    // The queue whose thread is calling, or none.
    static SerialQueue* current();

    static std::string threadNameForLabel(const std::string& label);

private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillora
