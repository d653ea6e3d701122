#include "platform/files/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

TEST(WholeFileTest, ReadsUpToTheCapAndRefusesWhatItCannotRead) {
    auto folder = TemporaryFolder::make("whole-file-test").take();
    std::ofstream(folder.path() / "ten") << "0123456789";
    std::ofstream(folder.path() / "empty");
    std::filesystem::create_directory(folder.path() / "folder");
    // A pipe with no writer: opening it must not wait for one.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        size_t cap;
        int error;  // 0 for the file's bytes
        const char* bytes;
    };
    const Case cases[] = {
        {"ten", 10, 0, "0123456789"},
        {"ten", 100, 0, "0123456789"},
        {"ten", 9, EFBIG, ""},
        {"empty", 0, 0, ""},
        {"missing", 10, ENOENT, ""},
        {"folder", 10, EISDIR, ""},
        {"pipe", 10, EINVAL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.cap));
        auto read = WholeFile::read(folder.path() / c.name, c.cap);
        if (c.error == 0) {
            ASSERT_TRUE(read.ok()) << read.error().description;
            EXPECT_EQ(read.value(), c.bytes);
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().code, c.error);
            EXPECT_NE(read.error().description.find(c.name), std::string::npos) << read.error().description;
        }
    }
}

}  // namespace
}  // namespace quillora
