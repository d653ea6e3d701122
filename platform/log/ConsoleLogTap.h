#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// Keeps the recent console output in memory for diagnostics and reports: standard output and
// standard error are redirected into pipes, every byte is passed on unchanged to where the stream
// went before, and the last 20000 complete lines are kept with a time stamp and their stream.
class ConsoleLogTap : public std::enable_shared_from_this<ConsoleLogTap> {
public:
    struct Line {
        std::chrono::system_clock::time_point date;
        std::string stream;  // "out" or "err"
        std::string text;    // without its line feed
    };
    static constexpr size_t capacity = 20000;
    // A run of output without a line feed is cut into a line at this size rather than kept growing.
    static constexpr size_t maximumPendingBytes = 1 << 20;

    static std::shared_ptr<ConsoleLogTap> shared();
    static std::shared_ptr<ConsoleLogTap> make();

    // Line-buffers standard output and taps descriptors 1 ("out") and 2 ("err"); once only.
    void start();
    // Redirects the descriptor into a pipe read by a thread of its own; used by start (and tests).
    bool tapStream(int descriptor, const std::string& name);

    // Kept lines dated at or after `since`, oldest first.
    std::vector<Line> lines(std::chrono::system_clock::time_point since = {}) const;
    // Waits until at least `count` lines were ever stored (tests and readers that follow a stream).
    bool waitForLineCount(size_t count, std::chrono::milliseconds timeout) const;

    // Splits one chunk read from a stream into complete lines; the unfinished tail stays in `pending`.
    void storeChunk(const std::string& stream, std::string& pending, std::string_view bytes);

private:
    ConsoleLogTap();
    void pump(int readEnd, int savedDescriptor, int tappedDescriptor, std::string name);

    mutable std::mutex lock_;
    mutable std::condition_variable stored_;
    std::vector<Line> ring_;
    size_t nextIndex_ = 0;
    size_t storedCount_ = 0;
    bool isStarted_ = false;
};

}  // namespace quillora
