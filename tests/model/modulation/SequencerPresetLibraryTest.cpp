#include "model/modulation/SequencerPresetLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "model/files/QuilloraFileManager.h"
#include "platform/coding/JSONCoding.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/folders/StandardFolders.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

SequencerPreset named(std::string id, std::string name) {
    SequencerPreset preset;
    preset.id = std::move(id);
    preset.name = std::move(name);
    return preset;
}

class SequencerPresetLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandardFolders::setOverride(StandardFolders::Folder::home, home_.path());
        QuilloraFileManager::resetCacheForTesting();
        folder_ = QuilloraFileManager::folderURL(QuilloraFileManager::SubFolder::sequencerUserPresets);
    }
    void TearDown() override {
        QuilloraFileManager::resetCacheForTesting();
        StandardFolders::resetOverrides();
    }
    void write(const std::string& name, const std::string& bytes, int ageSeconds) {
        std::ofstream(folder_ / name) << bytes;
        std::filesystem::last_write_time(folder_ / name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }

    TemporaryFolder home_ = TemporaryFolder::make("sequencer-presets-test").take();
    std::filesystem::path folder_;
};

TEST_F(SequencerPresetLibraryTest, ReadsPresetFilesOldestFirstAndSkipsTheRest) {
    testing::LogCapture capture;
    write("b.json", encodeToBytes(named("b", "Newer")), 10);
    write("a.json", encodeToBytes(named("a", "Older")), 100);
    write("c.JSON", encodeToBytes(named("c", "Capitals")), 50);
    write(".hidden.json", encodeToBytes(named("h", "Hidden")), 50);
    write("broken.json", "{", 50);
    SequencerPresetLibrary library;
    ASSERT_EQ(library.userPresets->size(), 2u);
    EXPECT_EQ(library.userPresets.get()[0].name, "Older");
    EXPECT_EQ(library.userPresets.get()[1].name, "Newer");
    EXPECT_EQ(capture.linesStartingWith("[SequencerPresets] skipped unreadable preset file broken.json").size(), 1u);
}

TEST_F(SequencerPresetLibraryTest, AddRenameAndDeleteKeepTheFiles) {
    SequencerPresetLibrary library;
    library.addPreset(named("one", "First"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "one.json"));
    library.renamePreset("one", "Renamed");
    library.renamePreset("missing", "Nothing");
    EXPECT_EQ(library.userPresets.get()[0].name, "Renamed");
    SequencerPresetLibrary reread;
    ASSERT_EQ(reread.userPresets->size(), 1u);
    EXPECT_EQ(reread.userPresets.get()[0].name, "Renamed");

    // A file named differently from its id: deleting the id leaves that file.
    write("other.json", encodeToBytes(named("inside", "Mismatch")), 0);
    SequencerPresetLibrary withMismatch;
    withMismatch.deletePreset("inside");
    EXPECT_EQ(withMismatch.userPresets->size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "other.json"));
    withMismatch.deletePreset("one");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "one.json"));
    EXPECT_TRUE(withMismatch.userPresets->empty());
}

TEST_F(SequencerPresetLibraryTest, IdsThatCannotNameAFileAreNotWritten) {
    SequencerPresetLibrary library;
    library.addPreset(named("../escape", "Outside"));
    EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "escape.json"));
    EXPECT_EQ(library.userPresets->size(), 1u);
}

}  // namespace
}  // namespace quillora
