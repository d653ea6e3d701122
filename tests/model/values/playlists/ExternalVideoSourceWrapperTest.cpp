#include "model/values/playlists/ExternalVideoSourceWrapper.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "model/values/BoolValue.h"
#include "model/values/playlists/FileBookmark.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/files/TemporaryFolder.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

nlohmann::json stockClip() { return testing::playlistFixture("video_value.json")["sources"][0]; }

TEST(ExternalVideoSourceTest, ExactlyOneCaseKeyIsRead) {
    auto local = decodeFromJSON<ExternalVideoSource>({{"local", {{"_0", "file:///a.mov"}}}, {"other", 3}});
    EXPECT_TRUE(local.isLocal());
    for (const nlohmann::json& stored :
         {nlohmann::json::object(), nlohmann::json{{"local", {{"_0", "file:///a.mov"}}}, {"gif", {{"_0", nullptr}}}}}) {
        try {
            decodeFromJSON<ExternalVideoSource>(stored);
            ADD_FAILURE() << stored.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.typeName(), "ExternalVideoSource");
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
}

TEST(ExternalVideoSourceTest, StockRecordsRoundTripAndCompareInEveryField) {
    nlohmann::json stored = stockClip()["source"];
    auto source = decodeFromJSON<ExternalVideoSource>(stored);
    ASSERT_TRUE(source.pexelsVideo());
    EXPECT_FALSE(source.pexelsVideo()->videoFiles[1].width);
    EXPECT_EQ(encodeToJSON(source), stored);

    ExternalVideoSource::Kind kind = source.kind();
    EXPECT_EQ(kind, ExternalVideoSource::Kind::pexels);
    PexelsVideo other = *source.pexelsVideo();
    other.videoFiles.pop_back();
    EXPECT_FALSE(source == ExternalVideoSource::pexels(other));
    EXPECT_EQ(std::hash<ExternalVideoSource>()(source), std::hash<ExternalVideoSource>()(ExternalVideoSource::pexels(other)));

    stored["pexels"]["_0"]["video_files"][0]["quality"] = "4k";
    EXPECT_THROW(decodeFromJSON<ExternalVideoSource>(stored), DecodingError);
}

TEST(ExternalVideoSourceWrapperTest, AStockClipStartsWithDefaultsAndItsPicture) {
    auto source = decodeFromJSON<ExternalVideoSource>(stockClip()["source"]);
    auto clip = ExternalVideoSourceWrapper::create(source);
    EXPECT_EQ(clip->trimStart, 0);
    EXPECT_EQ(clip->trimEnd, 1);
    EXPECT_EQ(clip->cropTop, 0);
    EXPECT_FALSE(clip->useOriginalVideo);
    EXPECT_FALSE(clip->trigger()->isOn());
    EXPECT_FALSE(clip->bookmarkData);
    ASSERT_TRUE(clip->urlImage.get());
    EXPECT_EQ(clip->urlImage.get()->absoluteString(), "https://images.pexels.com/videos/123/still.jpeg");
    EXPECT_NE(ExternalVideoSourceWrapper::create(source)->id(), clip->id());
    testing::settle();
}

TEST(ExternalVideoSourceWrapperTest, StoredFormDefaultsAndFailures) {
    auto clip = decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(stockClip());
    EXPECT_FLOAT_EQ(clip->trimStart, 0.25f);
    EXPECT_FLOAT_EQ(clip->trimEnd, 0.75f);
    EXPECT_FLOAT_EQ(clip->cropTop, 0.1f);
    nlohmann::json written = encodeToJSON(*clip);
    EXPECT_FALSE(written.contains("use_original_video"));
    EXPECT_FALSE(written.contains("bookmark_data"));
    EXPECT_EQ(*decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(written), *clip);

    nlohmann::json sparse = stockClip();
    sparse.erase("trim_end");
    sparse.erase("trigger");
    sparse["use_original_video"] = true;
    auto read = decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(sparse);
    EXPECT_EQ(read->trimEnd, 1);
    EXPECT_FALSE(read->trigger()->isOn());
    EXPECT_TRUE(read->useOriginalVideo);
    EXPECT_EQ(encodeToJSON(*read)["use_original_video"], true);

    nlohmann::json noId = stockClip();
    noId.erase("id");
    nlohmann::json badSource = stockClip();
    badSource["source"] = {{"tape", {{"_0", 1}}}};
    for (const nlohmann::json& damaged : {noId, badSource}) {
        try {
            decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(damaged);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "ExternalVideoSourceWrapper");
            EXPECT_FALSE(error.underlyingError());
        }
    }
    try {
        decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(nlohmann::json::array());
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.typeName(), "Dictionary<String, Any>");
    }
    testing::settle();
}

TEST(ExternalVideoSourceWrapperTest, LocalFilesAreFollowedThroughTheirBookmarks) {
    auto folder = TemporaryFolder::make("video-wrapper");
    ASSERT_TRUE(folder);
    std::filesystem::path file = folder.value().path() / "clip one.mov";
    std::ofstream(file) << "frames";

    auto clip = ExternalVideoSourceWrapper::create(ExternalVideoSource::local(MediaURL::fileURL(file)));
    EXPECT_TRUE(clip->isAccessingSecurityScope);
    ASSERT_TRUE(clip->bookmarkData);
    nlohmann::json written = encodeToJSON(*clip);
    EXPECT_EQ(FileBookmark::base64Decoded(written["bookmark_data"].get<std::string>()), file.string());
    clip->ensureFileAccess();
    EXPECT_TRUE(clip->isAccessingSecurityScope);

    // A clip stored with a bookmark of a file that is gone, while its URL names a file that is
    // there: the fresh bookmark of the path recovers it.
    nlohmann::json moved = written;
    moved["bookmark_data"] = FileBookmark::base64Encoded("/nowhere/clip.mov");
    testing::LogCapture log;
    auto recovered = decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(moved);
    EXPECT_TRUE(recovered->isAccessingSecurityScope);
    EXPECT_EQ(recovered->bookmarkData, file.string());
    EXPECT_EQ(log.linesStartingWith("[MEDIA-DEBUG-BOOKMARK]"),
              (std::vector<std::string>{"[MEDIA-DEBUG-BOOKMARK] bookmark resolution failed: clip one.mov",
                                        "[MEDIA-DEBUG-BOOKMARK] recovered via fresh path bookmark: clip one.mov"}));

    // Nothing left to find: the clip keeps its source and reports it once.
    std::filesystem::remove(file);
    testing::LogCapture lost;
    auto missing = decodeFromJSON<std::shared_ptr<ExternalVideoSourceWrapper>>(written);
    EXPECT_FALSE(missing->isAccessingSecurityScope);
    EXPECT_EQ(missing->source.localURL()->path(), file);
    EXPECT_EQ(lost.linesStartingWith("[MEDIA-DEBUG-BOOKMARK]"),
              (std::vector<std::string>{"[MEDIA-DEBUG-BOOKMARK] bookmark resolution failed: clip one.mov",
                                        "[MEDIA-DEBUG-BOOKMARK] recovery FAILED, file unreadable until re-imported: " +
                                            file.string()}));
    // Written again while unreachable, it keeps the bookmark it had.
    EXPECT_EQ(encodeToJSON(*missing)["bookmark_data"], written["bookmark_data"]);
    testing::settle();
}

}  // namespace
}  // namespace quillora
