#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "platform/files/FileError.h"

namespace quillora {

// Serialises atomic writes on one queue, coalesced per file: a write to a file that already
// has a write waiting replaces the waiting content, so bursts of changes cost one write.
// Failures are logged, and handed to the completions.
class FileWriteQueue {
public:
    using Producer = std::function<std::string()>;
    using Completion = std::function<void(const std::optional<FileError>&)>;
    // Writes the file itself, for writers that must do more around the write (lock, read
    // again and merge); none on success.
    using Task = std::function<std::optional<FileError>()>;

    explicit FileWriteQueue(std::string label);
    // Finishes every write already queued.
    ~FileWriteQueue();
    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

    void write(std::filesystem::path path, std::string bytes, Completion completion = {});
    // The content is produced on the queue, right before the write, so it is the latest.
    void write(std::filesystem::path path, Producer produce, Completion completion = {});
    // Coalesced with the writes to the same file, like them.
    void perform(std::filesystem::path path, Task task, Completion completion = {});
    // Waits until every write queued so far is on disk.
    void flush();

    // The queue for files that have no queue of their own.
    static FileWriteQueue& shared();

private:
    struct Pending {
        Task task;
        std::vector<Completion> completions;
    };
    void runPending(const std::filesystem::path& path);

    std::mutex mutex_;
    std::map<std::filesystem::path, Pending> pending_;
    SerialQueue queue_;  // last: destroyed (and drained) first
};

}  // namespace quillora
