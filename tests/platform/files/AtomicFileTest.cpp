#include "platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

size_t entryCount(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

class AtomicFileTest : public ::testing::Test {
protected:
    TemporaryFolder folder_ = TemporaryFolder::make("atomic-file-test").take();
};

TEST_F(AtomicFileTest, WritesAndReplacesLeavingNoTemporaryFiles) {
    auto path = folder_.path() / "settings.json";
    EXPECT_FALSE(AtomicFile::write(path, "first"));
    EXPECT_EQ(readFile(path), "first");
    EXPECT_FALSE(AtomicFile::write(path, std::string("sec\0ond", 7)));
    EXPECT_EQ(readFile(path), std::string("sec\0ond", 7));
    EXPECT_FALSE(AtomicFile::write(path, ""));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(entryCount(folder_.path()), 1u);
}

TEST_F(AtomicFileTest, ReplacesByRenameSoReadersOfTheOldFileKeepIt) {
    auto path = folder_.path() / "project.json";
    ASSERT_FALSE(AtomicFile::write(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // A second name for the old file: an in-place rewrite would change it too.
    auto reader = folder_.path() / "held-open";
    std::filesystem::create_hard_link(path, reader);
    ASSERT_FALSE(AtomicFile::write(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(reader), "old");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, FailuresAreValuesAndLeaveThingsAsTheyWere) {
    auto missing = folder_.path() / "no-such-folder" / "file.json";
    auto error = AtomicFile::write(missing, "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOENT);
    EXPECT_NE(error->description.find("no-such-folder"), std::string::npos) << error->description;

    // A folder in the way: the rename fails and the temporary file is cleaned up.
    auto occupied = folder_.path() / "occupied";
    std::filesystem::create_directory(occupied);
    std::ofstream(occupied / "inside") << "kept";
    auto blocked = AtomicFile::write(occupied, "x");
    ASSERT_TRUE(blocked);
    EXPECT_NE(blocked->description.find("Could not replace"), std::string::npos) << blocked->description;
    EXPECT_EQ(readFile(occupied / "inside"), "kept");
    EXPECT_EQ(entryCount(folder_.path()), 1u);
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfTheTargetAreRemovedBeforeWriting) {
    auto path = folder_.path() / "settings.json";
    auto make = [&](const std::string& name, bool stale) {
        auto file = folder_.path() / name;
        std::ofstream(file) << "left behind";
        auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        if (stale) std::filesystem::last_write_time(file, anHourAgo);
        return file;
    };
    struct Case {
        const char* name;
        bool stale;
        bool removed;
    };
    const Case cases[] = {
        {".settings.json.tmp-AbC123", true, true},
        {".settings.json.tmp-zz9aZZ", true, true},
        // A write that may still be running: too young to tell.
        {".settings.json.tmp-Fresh1", false, false},
        // Not this writer's temporary files of this target.
        {".other.json.tmp-AbC123", true, false},
        {".settings.json.tmp-AbC12", true, false},
        {".settings.json.tmp-AbC1234", true, false},
        {"settings.json.tmp-AbC123", true, false},
        {".settings.json.tmp-AbC.23", true, false},
        {".settings.json.bak", true, false},
    };
    for (const Case& c : cases) make(c.name, c.stale);
    // An old temporary file that a writer still holds (a stopped process) is left to it.
    auto held = make(".settings.json.tmp-Held01", true);
    int descriptor = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);
    std::filesystem::create_directory(folder_.path() / ".settings.json.tmp-Dir123");

    ASSERT_FALSE(AtomicFile::write(path, "new"));
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(folder_.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / ".settings.json.tmp-Dir123"));
    EXPECT_EQ(readFile(path), "new");
    ::close(descriptor);

    ASSERT_FALSE(AtomicFile::write(path, "newer"));
    EXPECT_FALSE(std::filesystem::exists(held));
}

}  // namespace
}  // namespace quillora
