#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/coding/StoredLimits.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/folders/StandardFolders.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class UserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path fileOf(const std::string& suite) const { return folder_.path() / (suite + ".json"); }

    TemporaryFolder folder_ = TemporaryFolder::make("user-defaults-test").take();
};

TEST_F(UserDefaultsTest, MissingKeysGiveThePlatformsDefaults) {
    UserDefaults defaults("com.quillora.Quillora", folder_.path());
    EXPECT_FALSE(defaults.boolForKey("oscServerEnabled"));
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 0);
    EXPECT_EQ(defaults.doubleForKey("volume"), 0.0);
    EXPECT_EQ(defaults.stringForKey("name"), std::nullopt);
    EXPECT_EQ(defaults.objectForKey("layout"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(fileOf("com.quillora.Quillora")));
}

TEST_F(UserDefaultsTest, StoredValuesAreReadAsAsked) {
    UserDefaults defaults("conversions", folder_.path());
    defaults.setBool("bool", true);
    defaults.setInteger("int", 42);
    defaults.setDouble("double", 2.75);
    defaults.setString("yes", "YES");
    defaults.setString("numeric", "12.5abc");
    defaults.setString("word", "text");
    defaults.setValue("list", nlohmann::json::array({1, 2}));

    struct Case {
        const char* key;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {"bool", true, 1, 1.0, "1"},
        {"int", true, 42, 42.0, "42"},
        {"double", true, 2, 2.75, "2.75"},
        {"yes", true, 0, 0.0, "YES"},
        {"numeric", true, 12, 12.5, "12.5abc"},
        {"word", false, 0, 0.0, "text"},
        {"list", false, 0, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(defaults.boolForKey(c.key), c.asBool);
        EXPECT_EQ(defaults.integerForKey(c.key), c.asInteger);
        EXPECT_EQ(defaults.doubleForKey(c.key), c.asDouble);
        EXPECT_EQ(defaults.stringForKey(c.key), c.asString);
    }
    EXPECT_EQ(defaults.objectForKey("list"), nlohmann::json::array({1, 2}));
}

TEST_F(UserDefaultsTest, ChangesPersistUnderTheirExactKeys) {
    {
        UserDefaults defaults("group.com.quillora.Quillora", folder_.path());
        defaults.setInteger("oscListenPort", 9000);
        defaults.setString("externalInput.osc.serverExpanded", "x");
        defaults.setBool("gone", true);
        defaults.removeObject("gone");
        defaults.setInteger("alsoGone", 1);
        defaults.setValue("alsoGone", nullptr);
        defaults.flush();
        auto stored = nlohmann::json::parse(readFile(fileOf("group.com.quillora.Quillora")));
        EXPECT_EQ(stored, (nlohmann::json{{"oscListenPort", 9000}, {"externalInput.osc.serverExpanded", "x"}}));
    }
    UserDefaults reopened("group.com.quillora.Quillora", folder_.path());
    EXPECT_EQ(reopened.integerForKey("oscListenPort"), 9000);
    EXPECT_FALSE(reopened.objectForKey("gone"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerOnlyForMissingKeysAndAreNotStored) {
    UserDefaults defaults("registered", folder_.path());
    defaults.registerDefaults({{"oscListenPort", 8000}, {"externalInput.osc.learnExpanded", true}});
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 8000);
    EXPECT_TRUE(defaults.boolForKey("externalInput.osc.learnExpanded"));
    defaults.setInteger("oscListenPort", 7000);
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 7000);
    defaults.removeObject("oscListenPort");
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 8000);
    defaults.setBool("other", true);
    defaults.flush();
    EXPECT_EQ(nlohmann::json::parse(readFile(fileOf("registered"))), (nlohmann::json{{"other", true}}));
}

TEST_F(UserDefaultsTest, AnUndecodableFileGivesAnEmptyStoreAndOneLogLine) {
    // Each unreadable file is kept under a name of its own: a later one never replaces an earlier one.
    const std::pair<const char*, const char*> cases[] = {
        {"{not json", "broken.json.unreadable"},
        {"[1, 2]", "broken.json.unreadable-2"},
        {"\"text\"", "broken.json.unreadable-3"},
    };
    for (const auto& [content, asideName] : cases) {
        SCOPED_TRACE(content);
        std::ofstream(fileOf("broken")) << content;
        testing::LogCapture log;
        UserDefaults defaults("broken", folder_.path());
        EXPECT_EQ(defaults.objectForKey("anything"), std::nullopt);
        auto lines = log.linesStartingWith("UserDefaults:");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("could not be decoded"), std::string::npos) << lines[0];
        EXPECT_EQ(readFile(folder_.path() / asideName), content);
        defaults.setInteger("fresh", 1);
        defaults.flush();
        EXPECT_EQ(nlohmann::json::parse(readFile(fileOf("broken"))), (nlohmann::json{{"fresh", 1}}));
    }
    EXPECT_EQ(readFile(folder_.path() / "broken.json.unreadable"), "{not json");
}

TEST_F(UserDefaultsTest, FilesBeyondTheReadersLimitsAreSetAside) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* logged;
    };
    const Case cases[] = {
        {"nested too deeply",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << "{\"deep\":" << std::string(100'000, '[') << std::string(100'000, ']') << "}";
         },
         "could not be decoded"},
        {"larger than a settings file may be",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << "{}";
             std::filesystem::resize_file(file, limits::maximumDefaultsFileBytes + 1);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder = TemporaryFolder::make("user-defaults-limits").take();
        auto file = folder.path() / "limits.json";
        c.make(file);
        testing::LogCapture log;
        UserDefaults defaults("limits", folder.path());
        auto lines = log.linesStartingWith("UserDefaults:");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        ASSERT_TRUE(std::filesystem::exists(folder.path() / "limits.json.unreadable"));
        EXPECT_EQ(defaults.objectForKey("deep"), std::nullopt);
    }
}

TEST_F(UserDefaultsTest, WritesCompactText) {
    UserDefaults defaults("compact", folder_.path());
    defaults.setValue("layout", nlohmann::json::parse(R"({"panes": [1, {"width": 2}], "name": "main"})"));
    defaults.setBool("on", true);
    defaults.flush();
    EXPECT_EQ(readFile(fileOf("compact")), R"({"layout":{"name":"main","panes":[1,{"width":2}]},"on":true})");
}

TEST_F(UserDefaultsTest, AFileThatCannotBeOpenedKeepsItsValuesAndIsNeverReplaced) {
    auto file = fileOf("guarded");
    auto held = folder_.path() / "held.json";
    std::ofstream(file) << R"({"a": 1})";
    UserDefaults defaults("guarded", folder_.path());
    ASSERT_EQ(defaults.integerForKey("a"), 1);

    // A link to itself cannot be opened (ELOOP), as a file without permission or descriptors cannot.
    std::filesystem::rename(file, held);
    std::filesystem::create_symlink(file.filename(), file);
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("a"), 1);
    defaults.setInteger("b", 2);
    defaults.flush();
    EXPECT_TRUE(std::filesystem::is_symlink(file));

    UserDefaults openedMeanwhile("guarded", folder_.path());
    EXPECT_FALSE(openedMeanwhile.objectForKey("a"));
    openedMeanwhile.setInteger("c", 3);
    openedMeanwhile.flush();
    EXPECT_TRUE(std::filesystem::is_symlink(file));

    // Once the file reads again, the next write merges the changes that waited.
    std::filesystem::remove(file);
    std::filesystem::rename(held, file);
    defaults.setInteger("d", 4);
    defaults.flush();
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"a", 1}, {"b", 2}, {"d", 4}}));
}

TEST_F(UserDefaultsTest, TwoStoresOfOneSuiteKeepEachOthersChanges) {
    // As the application and its plug-in do: each writes only the keys it changed over the file.
    auto file = fileOf("group");
    std::ofstream(file) << R"({"x": 1, "y": 2})";
    UserDefaults application("group", folder_.path());
    UserDefaults plugIn("group", folder_.path());

    application.setInteger("a", 1);
    application.flush();
    plugIn.setInteger("b", 2);
    plugIn.flush();
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"x", 1}, {"y", 2}, {"a", 1}, {"b", 2}}));

    application.removeObject("x");
    application.flush();
    plugIn.setInteger("y", 3);
    plugIn.flush();
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"y", 3}, {"a", 1}, {"b", 2}}));
    // The writer's own view took the other's keys with it.
    EXPECT_EQ(plugIn.integerForKey("a"), 1);
    EXPECT_FALSE(plugIn.objectForKey("x"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersAllLand) {
    UserDefaults defaults("concurrent", folder_.path());
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread)
        writers.emplace_back([&defaults, thread] {
            for (int i = 0; i < 200; ++i) {
                std::string key = "key" + std::to_string(thread) + "." + std::to_string(i);
                defaults.setInteger(key, i);
                EXPECT_EQ(defaults.integerForKey(key), i);
            }
        });
    for (auto& writer : writers) writer.join();
    defaults.flush();
    EXPECT_EQ(nlohmann::json::parse(readFile(fileOf("concurrent"))).size(), 800u);
}

TEST_F(UserDefaultsTest, ReloadSeesAnotherProcesssWrite) {
    UserDefaults defaults("shared", folder_.path());
    defaults.setInteger("oscListenPort", 8000);
    defaults.flush();
    std::ofstream(fileOf("shared")) << R"({"oscListenPort": 9100})";
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 8000);
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("oscListenPort"), 9100);
}

TEST_F(UserDefaultsTest, ASuiteNameThatIsNoFileNameStaysInMemory) {
    testing::LogCapture log;
    UserDefaults defaults("../escape", folder_.path());
    EXPECT_TRUE(defaults.filePath().empty());
    defaults.setInteger("x", 1);
    defaults.flush();
    EXPECT_EQ(defaults.integerForKey("x"), 1);
    EXPECT_EQ(log.linesStartingWith("UserDefaults: suite name").size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(UserDefaultsTest, SharedSuitesLiveInTheConfigFolder) {
    StandardFolders::setOverride(StandardFolders::Folder::home, folder_.path());
    UserDefaults::appGroup().setInteger("oscListenPort", 9001);
    UserDefaults::standard().setBool("oscServerEnabled", true);
    UserDefaults::standard().flush();
    auto config = folder_.path() / ".config" / "quillora";
    EXPECT_EQ(nlohmann::json::parse(readFile(config / "group.com.quillora.Quillora.json")),
              (nlohmann::json{{"oscListenPort", 9001}}));
    EXPECT_EQ(nlohmann::json::parse(readFile(config / "com.quillora.Quillora.json")),
              (nlohmann::json{{"oscServerEnabled", true}}));
    EXPECT_EQ(&UserDefaults::suite(UserDefaults::appGroupSuiteName), &UserDefaults::appGroup());
    StandardFolders::resetOverrides();
}

}  // namespace
}  // namespace quillora
