#include "model/values/KeyedDebouncer.h"

#include "platform/dispatch/MainQueue.h"

namespace quillora {

KeyedDebouncer& KeyedDebouncer::shared() {
    static auto* debouncer = new KeyedDebouncer();  // lives for the process
    return *debouncer;
}

void KeyedDebouncer::debounce(const std::string& key, double seconds, std::function<void()> work) {
    unsigned long long generation = ++nextGeneration_;
    generations_[key] = generation;
    auto fire = [this, key, generation, work = std::move(work)] {
        auto found = generations_.find(key);
        if (found == generations_.end() || found->second != generation) return;  // replaced since
        generations_.erase(found);
        work();
    };
    if (scheduler_)
        scheduler_(seconds, std::move(fire));
    else
        MainQueue::after(seconds, std::move(fire));
}

void KeyedDebouncer::setSchedulerForTesting(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

}  // namespace quillora
