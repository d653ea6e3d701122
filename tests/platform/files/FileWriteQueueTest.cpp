#include "platform/files/FileWriteQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <sstream>

#include "platform/files/TemporaryFolder.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Holds the queue inside a producer until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    std::string pass() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        return "gate";
    }
    void waitUntilEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(FileWriteQueueTest, WritesToOneFileCoalesceWhileWaiting) {
    auto folder = TemporaryFolder::make("write-queue-test").take();
    FileWriteQueue queue("com.quillora.test-writes");
    Gate gate;
    queue.write(folder.path() / "gate", [&] { return gate.pass(); });
    gate.waitUntilEntered();

    int produced = 0;
    int completed = 0;
    for (int i = 1; i <= 3; ++i) {
        queue.write(
            folder.path() / "defaults.json",
            [&, i] {
                ++produced;
                return "version " + std::to_string(i);
            },
            [&](const std::optional<FileError>& error) {
                EXPECT_FALSE(error);
                ++completed;
            });
    }
    gate.release();
    queue.flush();
    EXPECT_EQ(readFile(folder.path() / "defaults.json"), "version 3");
    EXPECT_EQ(produced, 1);
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(readFile(folder.path() / "gate"), "gate");
}

TEST(FileWriteQueueTest, FailuresAreLoggedAndReported) {
    auto folder = TemporaryFolder::make("write-queue-test").take();
    testing::LogCapture log;
    std::optional<FileError> reported;
    {
        FileWriteQueue queue("com.quillora.test-writes");
        queue.write(folder.path() / "missing" / "file.json", std::string("x"),
                    [&](const std::optional<FileError>& error) { reported = error; });
    }  // destruction finishes the queued write
    ASSERT_TRUE(reported);
    auto lines = log.linesStartingWith("Could not create a temporary file in");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], reported->description);
}

}  // namespace
}  // namespace quillora
