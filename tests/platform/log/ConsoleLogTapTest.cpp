#include "platform/log/ConsoleLogTap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace quillora {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> texts(const std::vector<ConsoleLogTap::Line>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines) result.push_back(line.text);
    return result;
}

TEST(ConsoleLogTapTest, SplitsChunksIntoCompleteLinesAndKeepsTheTail) {
    auto tap = ConsoleLogTap::make();
    std::string pending;
    tap->storeChunk("out", pending, "abc");
    EXPECT_TRUE(tap->lines().empty());
    tap->storeChunk("out", pending, "\n");
    EXPECT_EQ(texts(tap->lines()), std::vector<std::string>{"abc"});

    tap->storeChunk("out", pending, "x\ndef");
    EXPECT_EQ(pending, "def");

    auto other = ConsoleLogTap::make();
    std::string otherPending;
    other->storeChunk("err", otherPending, "a\n\nb\n");
    auto lines = other->lines();
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(lines[0].date, lines[2].date);  // one date per chunk
    EXPECT_EQ(lines[0].stream, "err");
}

TEST(ConsoleLogTapTest, InvalidUTF8BecomesReplacementCharacters) {
    auto tap = ConsoleLogTap::make();
    std::string pending;
    tap->storeChunk("out", pending, "ok \xC3\xA9 bad \xFF\xC3 end\r\n");
    EXPECT_EQ(texts(tap->lines()), std::vector<std::string>{"ok \xC3\xA9 bad \xEF\xBF\xBD\xEF\xBF\xBD end\r"});
}

TEST(ConsoleLogTapTest, RingKeepsTheNewest20000LinesOldestFirst) {
    auto tap = ConsoleLogTap::make();
    std::string pending, chunk;
    for (int i = 0; i <= 20000; ++i) chunk += std::to_string(i) + "\n";
    tap->storeChunk("out", pending, chunk);
    auto lines = tap->lines();
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front().text, "1");
    EXPECT_EQ(lines.back().text, "20000");
    EXPECT_TRUE(tap->lines(std::chrono::system_clock::now() + 1h).empty());
}

TEST(ConsoleLogTapTest, TappedDescriptorIsMirroredByteForByteAndStored) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto tap = ConsoleLogTap::make();
    ASSERT_TRUE(tap->tapStream(fds[1], "err"));
    const std::string written = "first\nsecond \xFF\nthird";
    ASSERT_EQ(write(fds[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    ASSERT_TRUE(tap->waitForLineCount(2, 10s));
    std::string mirrored(written.size(), '\0');
    size_t got = 0;
    while (got < written.size()) {
        ssize_t n = read(fds[0], mirrored.data() + got, written.size() - got);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(mirrored, written);
    auto lines = tap->lines();
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"first", "second \xEF\xBF\xBD"}));
    EXPECT_EQ(lines[0].stream, "err");
    close(fds[1]);
    close(fds[0]);
}

}  // namespace
}  // namespace quillora
