#include "platform/files/FileWriteQueue.h"

#include "platform/files/AtomicFile.h"
#include "platform/log/Log.h"

namespace quillora {

FileWriteQueue::FileWriteQueue(std::string label) : queue_(std::move(label)) {}

FileWriteQueue::~FileWriteQueue() { flush(); }

FileWriteQueue& FileWriteQueue::shared() {
    static FileWriteQueue queue("com.quillora.fileWrites");
    return queue;
}

void FileWriteQueue::write(std::filesystem::path path, std::string bytes, Completion completion) {
    write(std::move(path), Producer([bytes = std::move(bytes)] { return bytes; }), std::move(completion));
}

void FileWriteQueue::write(std::filesystem::path path, Producer produce, Completion completion) {
    Task task = [path, produce = std::move(produce)] { return AtomicFile::write(path, produce()); };
    perform(std::move(path), std::move(task), std::move(completion));
}

void FileWriteQueue::perform(std::filesystem::path path, Task task, Completion completion) {
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        auto [entry, inserted] = pending_.try_emplace(path);
        entry->second.task = std::move(task);
        if (completion) entry->second.completions.push_back(std::move(completion));
        schedule = inserted;
    }
    if (schedule) queue_.async([this, path = std::move(path)] { runPending(path); });
}

void FileWriteQueue::runPending(const std::filesystem::path& path) {
    Pending work;
    {
        std::lock_guard lock(mutex_);
        auto entry = pending_.find(path);
        if (entry == pending_.end()) return;
        work = std::move(entry->second);
        pending_.erase(entry);
    }
    std::optional<FileError> error = work.task();
    if (error) logLine(error->description);
    for (auto& completion : work.completions) completion(error);
}

void FileWriteQueue::flush() {
    queue_.sync([] {});
}

}  // namespace quillora
