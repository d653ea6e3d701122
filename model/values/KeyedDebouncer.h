#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace quillora {

// Main-thread debouncing keyed by text: work scheduled under a key runs once, the given time
// after the last scheduling under that key; every new scheduling replaces the pending one.
class KeyedDebouncer {
public:
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

    static KeyedDebouncer& shared();

    // Main thread. The work runs on the main thread.
    void debounce(const std::string& key, double seconds, std::function<void()> work);

    // Tests take the delayed work into their own hands (null restores MainQueue::after).
    void setSchedulerForTesting(Scheduler scheduler);

private:
    std::unordered_map<std::string, unsigned long long> generations_;
    unsigned long long nextGeneration_ = 0;
    Scheduler scheduler_;
};

}  // namespace quillora
