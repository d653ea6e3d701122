#include "model/project/ProjectFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "model/project/Project.h"
#include "model/track/Track.h"
#include "platform/coding/JSONCoding.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/files/WholeFile.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::settle;

void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string contentOf(const fs::path& path) { return WholeFile::read(path, 1 << 20).take(); }

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A shader slot as a chain stores it; the shader kind is kept as stored in this library.
nlohmann::json shaderSlot(const fs::path& file) {
    return {{"is_enabled", true},
            {"renderer",
             {{"isf", {{"_0", {{"parameters", nlohmann::json::array()}, {"isf_source", {{"custom", {{"localPath", file.string()}}}}}}}}}}}};
}

nlohmann::json trackWith(const nlohmann::json& slots) {
    return {{"modules", {{{"video_effects", slots}}}}};
}

TEST(ProjectFolderTest, SnapshotCollectsCustomShadersOfEverySlotAndKeepsTheFirstOfAName) {
    auto scratch = TemporaryFolder::make("quillora-folder-test").take();
    // Shaders under the temporary folder are left out: here that is a folder of its own, beside
    // the shaders that stand for the user's.
    fs::path shaders = scratch.path() / "shaders";
    ProjectFolder::setTemporaryFolder(scratch.path() / "tmp");
    put(shaders / "one/a.fs", "first a");
    put(shaders / "one/a.vs", "first a vertex");
    put(shaders / "two/a.fs", "second a");
    put(shaders / "two/b.c.fs", "b");
    put(shaders / "embedded/e.fs", "e");
    put(scratch.path() / "tmp/t.fs", "temporary");

    nlohmann::json stored{
        {"tracks",
         {trackWith({shaderSlot(shaders / "one/a.fs"), shaderSlot(scratch.path() / "tmp/t.fs")}),
          trackWith({shaderSlot(shaders / "two/a.fs"), shaderSlot(shaders / "two/b.c.fs"),
                     shaderSlot(shaders / "missing.fs")})}},
        {"embedded_chains", {{{"video_effects", {shaderSlot(shaders / "embedded/e.fs")}}}}},
    };
    auto project = decodeFromJSON<std::shared_ptr<Project>>(stored);
    project->preMigrationBackup = "old points";
    ProjectSaveSnapshot snapshot = ProjectFolder::makeSaveSnapshot(*project);
    ProjectFolder::setTemporaryFolder(std::nullopt);
    fs::remove_all(shaders);

    EXPECT_EQ(snapshot.shaders, (std::map<std::string, std::string>{
                                    {"a.fs", "first a"}, {"a.vs", "first a vertex"}, {"b.c.fs", "b"}, {"e.fs", "e"}}));
    EXPECT_EQ(nlohmann::json::parse(snapshot.document)["tracks"].size(), 2u);

    fs::path folder = scratch.path() / "Show.zor";
    ASSERT_FALSE(ProjectFolder::write(snapshot, folder));
    EXPECT_EQ(entries(folder), (std::set<std::string>{"project", "shaders", "project-pre-points.json"}));
    EXPECT_EQ(entries(folder / "shaders"), (std::set<std::string>{"a.fs", "a.vs", "b.c.fs", "e.fs"}));
    EXPECT_EQ(contentOf(folder / "project"), snapshot.document);
    settle();
}

TEST(ProjectFolderTest, WritingReplacesTheFolderWholeAndLeavesNothingBeside) {
    auto scratch = TemporaryFolder::make("quillora-folder-test").take();
    fs::path folder = scratch.path() / "Current Project.zor";
    put(folder / "project", "old document");
    put(folder / "stale.txt", "left from before");

    ProjectSaveSnapshot empty;
    empty.document = "{}";
    ASSERT_FALSE(ProjectFolder::write(empty, folder, std::string("My Show")));
    EXPECT_EQ(entries(folder), (std::set<std::string>{"project", "shaders", "autosave-name.txt"}));
    EXPECT_TRUE(entries(folder / "shaders").empty());
    EXPECT_EQ(contentOf(folder / "autosave-name.txt"), "My Show");
    EXPECT_EQ(entries(scratch.path()), (std::set<std::string>{"Current Project.zor"}));

    // Queued autosaves run one after another and end with the last one written.
    ProjectSaveSnapshot later;
    later.document = R"({"bpm":90})";
    std::optional<FileError> reported{FileError{1, "not run"}};
    ProjectFolder::writeAutosave(empty, std::nullopt, scratch.path());
    ProjectFolder::writeAutosave(later, std::nullopt, scratch.path(), [&](const auto& error) { reported = error; });
    FileWriteQueue::shared().flush();
    EXPECT_FALSE(reported);
    EXPECT_EQ(contentOf(folder / "project"), later.document);
    EXPECT_EQ(entries(folder), (std::set<std::string>{"project", "shaders"}));
    EXPECT_EQ(entries(scratch.path()), (std::set<std::string>{"Current Project.zor"}));
}

TEST(ProjectFolderTest, AutosaveTickWritesTheProjectUnlessTheStudioPreviews) {
    auto scratch = TemporaryFolder::make("quillora-folder-test").take();
    auto project = decodeFromJSON<std::shared_ptr<Project>>(
        nlohmann::json{{"tracks", {{{"modules", nlohmann::json::array()}}}}, {"save_info", {{"name", "Gig"}}}});
    fs::path folder = scratch.path() / "Current Project.zor";
    project->startAutosaveTimer(scratch.path());

    project->isStudioPreviewActive = true;
    project->autosaveTick();
    FileWriteQueue::shared().flush();
    EXPECT_FALSE(fs::exists(folder));

    project->isStudioPreviewActive = false;
    project->autosaveTick();
    FileWriteQueue::shared().flush();
    EXPECT_EQ(entries(folder), (std::set<std::string>{"project", "shaders", "autosave-name.txt"}));
    EXPECT_EQ(contentOf(folder / "autosave-name.txt"), "Gig");
    EXPECT_EQ(nlohmann::json::parse(contentOf(folder / "project"))["tracks"].size(), 1u);
    project->stopAutosaveTimer();
    settle();
}

struct BadFolderCase {
    const char* name;
    const char* document;  // null: no document
    const char* says;
};

TEST(ProjectFolderTest, ABadDocumentGivesAnErrorNamingItAndChangesNothing) {
    const BadFolderCase cases[] = {
        {"missing", nullptr, "is missing"},
        {"truncated", R"({"tracks":[{"modules":[)", "not valid JSON"},
        {"wrong type", R"([1,2,3])", "does not hold a project"},
        {"newer format", R"({"format_version":9})", "newer"},
        {"unreadable tracks", R"({"tracks":"x"})", "Wrong type for Project"},
    };
    for (const BadFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto scratch = TemporaryFolder::make("quillora-folder-test").take();
        fs::path folder = scratch.path() / "Show.zor";
        fs::create_directories(folder / "shaders");
        put(folder / "shaders/x.fs", "x");
        if (c.document) put(folder / "project", c.document);
        auto result = ProjectFolder::read(folder);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().description.find((folder / "project").string()), std::string::npos)
            << result.error().description;
        EXPECT_NE(result.error().description.find(c.says), std::string::npos) << result.error().description;
        std::set<std::string> expected{"shaders"};
        if (c.document) {
            EXPECT_EQ(contentOf(folder / "project"), c.document);
            expected.insert("project");
        }
        EXPECT_EQ(entries(folder), expected);
    }
    settle();
}

}  // namespace
}  // namespace quillora
