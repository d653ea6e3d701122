#include "model/files/QuilloraFileManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "platform/files/TemporaryFolder.h"
#include "platform/folders/StandardFolders.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using SubFolder = QuilloraFileManager::SubFolder;

class QuilloraFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandardFolders::setOverride(StandardFolders::Folder::home, home_.path());
        QuilloraFileManager::resetCacheForTesting();
    }
    void TearDown() override {
        QuilloraFileManager::resetCacheForTesting();
        StandardFolders::resetOverrides();
    }

    std::filesystem::path documents() const { return home_.path() / "Documents"; }
    std::filesystem::path support() const { return home_.path() / ".local" / "share"; }

    TemporaryFolder home_ = TemporaryFolder::make("file-manager-test").take();
};

TEST_F(QuilloraFileManagerTest, RawValuesAreTheFolderNamesExactly) {
    EXPECT_EQ(std::size(QuilloraFileManager::allSubFolders), 27u);
    EXPECT_EQ(QuilloraFileManager::subFolderFromRawValue("Sounds"), SubFolder::sounds);
    EXPECT_EQ(QuilloraFileManager::subFolderFromRawValue("sounds"), std::nullopt);
    EXPECT_EQ(QuilloraFileManager::subFolderFromRawValue("Templates"), SubFolder::templates);
    EXPECT_EQ(QuilloraFileManager::subFolderFromRawValue("templates"), std::nullopt);
    EXPECT_EQ(QuilloraFileManager::rawValue(SubFolder::pluginDev), "Plugins (Dev)");
    EXPECT_EQ(QuilloraFileManager::rawValue(SubFolder::importedMedia), "Imported Media");
    EXPECT_EQ(QuilloraFileManager::rawValue(SubFolder::projectTmp), "projectTmp");
    size_t inDocuments = 0;
    std::set<std::string_view> names;
    for (SubFolder folder : QuilloraFileManager::allSubFolders) {
        EXPECT_EQ(QuilloraFileManager::subFolderFromRawValue(QuilloraFileManager::rawValue(folder)), folder);
        names.insert(QuilloraFileManager::rawValue(folder));
        if (QuilloraFileManager::liesInDocuments(folder)) ++inDocuments;
    }
    EXPECT_EQ(names.size(), 27u);
    EXPECT_EQ(inDocuments, 10u);
}

TEST_F(QuilloraFileManagerTest, FirstRequestCreatesTheFolderAndLaterOnesComeFromTheCache) {
    auto chains = QuilloraFileManager::folderURL(SubFolder::chains);
    EXPECT_EQ(chains, support() / "Quillora" / "chains");
    EXPECT_TRUE(std::filesystem::is_directory(chains));
    auto pluginDev = QuilloraFileManager::folderURL(SubFolder::pluginDev);
    EXPECT_EQ(pluginDev, documents() / "Quillora" / "Plugins (Dev)");
    EXPECT_TRUE(std::filesystem::is_directory(pluginDev));

    // Deleted while running: not made again, the remembered location is returned.
    std::filesystem::remove_all(chains);
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::chains), chains);
    EXPECT_FALSE(std::filesystem::exists(chains));
    // Even a changed home does not move a remembered folder.
    StandardFolders::setOverride(StandardFolders::Folder::home, "/elsewhere");
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::chains), chains);
}

TEST_F(QuilloraFileManagerTest, OnlyTheTallisFolderFollowsTheSisterEdition) {
    StandardFolders::setBundleIdentifier("com.quillora.Tallis");
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::tallis), support() / "Tallis" / "tallis");
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::chains), support() / "Quillora" / "chains");
    EXPECT_EQ(QuilloraFileManager::baseFolderURL(false, false), support() / "Quillora");
    EXPECT_EQ(QuilloraFileManager::baseFolderURL(true, true), documents() / "Tallis");

    for (std::optional<std::string> identifier : {std::optional<std::string>("com.quillora.tallis"),
                                                  std::optional<std::string>()}) {
        StandardFolders::setBundleIdentifier(identifier);
        EXPECT_EQ(QuilloraFileManager::baseFolderURL(false, true), support() / "Quillora");
    }
    EXPECT_FALSE(std::filesystem::exists(documents() / "Tallis"));  // the base is never created
}

TEST_F(QuilloraFileManagerTest, AFolderThatCannotBeMadeIsLoggedOnceAndStillReturned) {
    std::filesystem::create_directories(support() / "Quillora");
    std::ofstream(support() / "Quillora" / "mappings") << "a plain file in the way";
    testing::LogCapture log;
    auto expected = support() / "Quillora" / "mappings";
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::mappings), expected);
    EXPECT_EQ(QuilloraFileManager::folderURL(SubFolder::mappings), expected);
    auto lines = log.linesStartingWith("QuilloraFileManager: could not create folder");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(expected.string()), std::string::npos);
}

TEST_F(QuilloraFileManagerTest, ResolvingExistingCaseTakesTheSpellingOnDisk) {
    std::filesystem::create_directories(home_.path() / "Foo" / "Bar");
    EXPECT_EQ(QuilloraFileManager::resolvingExistingCase(home_.path() / "foo"), home_.path() / "Foo");
    EXPECT_EQ(QuilloraFileManager::resolvingExistingCase(home_.path() / "FOO" / "bar" / "missing.fs"),
              home_.path() / "Foo" / "Bar" / "missing.fs");
    EXPECT_EQ(QuilloraFileManager::resolvingExistingCase(home_.path() / "Foo" / "Bar"), home_.path() / "Foo" / "Bar");
    std::filesystem::create_directories(home_.path() / "\xC3\x89t\xC3\xA9");  // "Été"
    EXPECT_EQ(QuilloraFileManager::resolvingExistingCase(home_.path() / "\xC3\xA9T\xC3\xA9" / "x"),
              home_.path() / "\xC3\x89t\xC3\xA9" / "x");
    // Where both spellings exist, the given one is kept.
    std::filesystem::create_directories(home_.path() / "foo");
    EXPECT_EQ(QuilloraFileManager::resolvingExistingCase(home_.path() / "foo" / "new"), home_.path() / "foo" / "new");
}

TEST_F(QuilloraFileManagerTest, ConcurrentFirstRequestsAgree) {
    std::vector<std::vector<std::filesystem::path>> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            for (SubFolder folder : QuilloraFileManager::allSubFolders)
                seen[t].push_back(QuilloraFileManager::folderURL(folder));
        });
    for (auto& thread : threads) thread.join();
    for (size_t t = 1; t < seen.size(); ++t) EXPECT_EQ(seen[t], seen[0]);
    for (const auto& folder : seen[0]) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

}  // namespace
}  // namespace quillora
