#include "platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace quillora
