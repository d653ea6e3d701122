#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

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
    for (const char* content : {"{not json", "[1, 2]"}) {
        SCOPED_TRACE(content);
        std::ofstream(fileOf("broken")) << content;
        testing::LogCapture log;
        UserDefaults defaults("broken", folder_.path());
        EXPECT_EQ(defaults.objectForKey("anything"), std::nullopt);
        auto lines = log.linesStartingWith("UserDefaults:");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("could not be decoded"), std::string::npos) << lines[0];
        EXPECT_EQ(readFile(folder_.path() / "broken.json.unreadable"), content);
        defaults.setInteger("fresh", 1);
        defaults.flush();
        EXPECT_EQ(nlohmann::json::parse(readFile(fileOf("broken"))), (nlohmann::json{{"fresh", 1}}));
    }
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
