#include "platform/files/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace quillora {
namespace {

TEST(TemporaryFolderTest, PrivateUniqueAndRemovedWithItsContent) {
    std::filesystem::path kept;
    {
        auto first = TemporaryFolder::make("quillora-test");
        auto second = TemporaryFolder::make("quillora-test");
        ASSERT_TRUE(first && second) << first.error().description;
        EXPECT_NE(first.value().path(), second.value().path());
        struct stat status {};
        ASSERT_EQ(::stat(first.value().path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        std::filesystem::create_directories(first.value().path() / "a" / "b");
        std::ofstream(first.value().path() / "a" / "b" / "file") << "x";
        kept = first.value().path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TemporaryFolderTest, ReleaseKeepsTheFolderAndPrefixesAreSanitised) {
    auto folder = TemporaryFolder::make("../escape/attempt").take();
    auto path = folder.path();
    EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path().lexically_normal());
    EXPECT_EQ(path.filename().string().rfind("_._escape_attempt-", 0), 0u) << path;
    EXPECT_EQ(folder.release(), path);
    EXPECT_TRUE(folder.path().empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove_all(path);
}

}  // namespace
}  // namespace quillora
