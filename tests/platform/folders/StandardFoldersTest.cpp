#include "platform/folders/StandardFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

using Folder = StandardFolders::Folder;

class StandardFoldersTest : public ::testing::Test {
protected:
    static constexpr const char* variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};

    void SetUp() override {
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        StandardFolders::resetOverrides();
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void writeUserDirs(const std::string& content) {
        std::filesystem::create_directories(home_.path() / ".config");
        std::ofstream(home_.path() / ".config" / "user-dirs.dirs") << content;
    }

    TemporaryFolder home_ = TemporaryFolder::make("standard-folders-test").take();
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StandardFoldersTest, AnOverriddenHomeDerivesEveryFolderAndIgnoresTheEnvironment) {
    ::setenv("XDG_DATA_HOME", "/should/not/be/used", 1);
    StandardFolders::setOverride(Folder::home, home_.path());
    EXPECT_EQ(StandardFolders::home(), home_.path());
    EXPECT_EQ(StandardFolders::documents(), home_.path() / "Documents");
    EXPECT_EQ(StandardFolders::applicationSupport(), home_.path() / ".local" / "share");
    EXPECT_EQ(StandardFolders::caches(), home_.path() / ".cache");
    EXPECT_EQ(StandardFolders::config(), home_.path() / ".config");
}

TEST_F(StandardFoldersTest, DocumentsComeFromUserDirs) {
    StandardFolders::setOverride(Folder::home, home_.path());
    struct Case {
        const char* content;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs Folder\"\n", home_.path() / "Docs Folder"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home_.path()},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Quoted \\\"name\\\"\"\n", home_.path() / "Quoted \"name\""},
        {"XDG_DOCUMENTS_DIR=relative\n", home_.path() / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"unterminated\n", home_.path() / "Documents"},
        {"XDG_DOCUMENTS_DIR=\"docs\"\n", home_.path() / "Documents"},
    };
    for (const Case& c : cases) {
        writeUserDirs(c.content);
        EXPECT_EQ(StandardFolders::documents(), c.expected) << c.content;
    }
}

TEST_F(StandardFoldersTest, EnvironmentFollowsTheBaseDirectoryRules) {
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", "/data/share", 1);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: ignored
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(StandardFolders::home(), home_.path());
    EXPECT_EQ(StandardFolders::applicationSupport(), "/data/share");
    EXPECT_EQ(StandardFolders::caches(), home_.path() / ".cache");
    EXPECT_EQ(StandardFolders::config(), home_.path() / ".config");
    ::setenv("XDG_CONFIG_HOME", (home_.path() / "cfg").c_str(), 1);
    std::filesystem::create_directories(home_.path() / "cfg");
    std::ofstream(home_.path() / "cfg" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(StandardFolders::documents(), home_.path() / "Dokumente");
}

TEST_F(StandardFoldersTest, ExplicitOverridesAndBundleIdentifier) {
    StandardFolders::setOverride(Folder::home, home_.path());
    StandardFolders::setOverride(Folder::documents, "/docs");
    EXPECT_EQ(StandardFolders::folder(Folder::documents), "/docs");
    StandardFolders::setOverride(Folder::documents, std::nullopt);
    EXPECT_EQ(StandardFolders::documents(), home_.path() / "Documents");

    EXPECT_EQ(StandardFolders::bundleIdentifier(), "com.quillora.Quillora");
    StandardFolders::setBundleIdentifier("com.quillora.Tallis");
    EXPECT_EQ(StandardFolders::bundleIdentifier(), "com.quillora.Tallis");
    StandardFolders::setBundleIdentifier(std::nullopt);
    EXPECT_EQ(StandardFolders::bundleIdentifier(), std::nullopt);
    StandardFolders::resetOverrides();
    EXPECT_EQ(StandardFolders::bundleIdentifier(), "com.quillora.Quillora");
    EXPECT_NE(StandardFolders::home(), home_.path());
}

}  // namespace
}  // namespace quillora
