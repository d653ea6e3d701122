#include "platform/log/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace quillora {
namespace {

struct Observers {
    std::mutex mutex;
    std::vector<std::pair<unsigned long long, std::function<void(std::string_view)>>> list;
    std::atomic<bool> any{false};
    unsigned long long nextId = 1;
};

Observers& observers() {
    static auto* shared = new Observers();  // outlives static destructors of callers
    return *shared;
}

}  // namespace

void logLine(std::string_view line) {
    // One write per line so lines from different threads never interleave.
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);

    Observers& obs = observers();
    if (obs.any.load(std::memory_order_acquire)) {
        std::lock_guard lock(obs.mutex);
        for (auto& [id, fn] : obs.list) fn(line);
    }
}

void logf(const char* format, ...) {
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        va_end(copy);
        logLine(std::string_view(stackBuffer, static_cast<size_t>(needed)));
        return;
    }
    std::string heap(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(heap.data(), heap.size(), format, copy);
    va_end(copy);
    heap.resize(static_cast<size_t>(needed));
    logLine(heap);
}

LogObservation observeLog(std::function<void(std::string_view)> observer) {
    Observers& obs = observers();
    std::lock_guard lock(obs.mutex);
    unsigned long long id = obs.nextId++;
    obs.list.emplace_back(id, std::move(observer));
    obs.any.store(true, std::memory_order_release);
    return LogObservation(id);
}

LogObservation& LogObservation::operator=(LogObservation&& other) noexcept {
    if (this != &other) {
        LogObservation dropped(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

LogObservation::~LogObservation() {
    if (id_ == 0) return;
    Observers& obs = observers();
    std::lock_guard lock(obs.mutex);
    std::erase_if(obs.list, [this](const auto& entry) { return entry.first == id_; });
    obs.any.store(!obs.list.empty(), std::memory_order_release);
}

}  // namespace quillora
