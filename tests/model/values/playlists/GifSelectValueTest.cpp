#include "model/values/playlists/GifSelectValue.h"

#include <gtest/gtest.h>

#include <any>
#include <map>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/values/playlists/LocalMediaNotice.h"
#include "model/values/playlists/PlaylistUndo.h"
#include "platform/coding/Codable.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"

namespace quillora {
namespace {

using testing::settle;

GifSource localGif(const std::string& file) { return GifSource::local(MediaURL::fileURL("/media/" + file)); }

Gif remoteGif(std::string id, std::string title) {
    Gif gif;
    gif.id = std::move(id);
    gif.title = std::move(title);
    return gif;
}

// Collects the paths of the local-media notices while it lives.
class NoticeLog {
public:
    NoticeLog()
        : observer_(NotificationCenter::defaultCenter().addObserver(
              std::string(LocalMediaNotice::name), [this](const Notification& notification) {
                  EXPECT_EQ(notification.object, nullptr);
                  auto info = std::any_cast<std::map<std::string, std::any>>(notification.userInfo);
                  paths.push_back(std::any_cast<std::filesystem::path>(info.at("url")));
              })) {}
    std::vector<std::filesystem::path> paths;

private:
    NotificationObserver observer_;
};

class GifSelectValueTest : public ::testing::Test {
protected:
    void TearDown() override { settle(); }
    std::shared_ptr<GifSelectValue> playlist(int count) {
        GifSelectValue::ItemList items;
        for (int i = 0; i < count; ++i) items.push_back(GifSourceWrapper::create(localGif("clip" + std::to_string(i) + ".gif")));
        auto value = GifSelectValue::create(items);
        value->setDelegate(renderer);
        return value;
    }
    std::shared_ptr<testing::RecordingGifRenderer> renderer = std::make_shared<testing::RecordingGifRenderer>();
};

TEST_F(GifSelectValueTest, DefaultNamesComeFromTheFileOrTheTitle) {
    struct Case {
        GifSource source;
        std::string name;
    };
    const std::string longTitle = "A title of forty-five characters, give or take";
    const Case cases[] = {
        {localGif("party.time.gif"), "party.time"},
        {GifSource::local(MediaURL::fileURL("/media/with space.GIF")), "with space"},
        {GifSource::giphy(remoteGif("a", "")), "Giphy GIF"},
        {GifSource::giphy(remoteGif("b", longTitle)), longTitle.substr(0, 30)},
        {GifSource::giphy(remoteGif("c", "Ünïcödé tïtlé that runs on and on")), "Ünïcödé tïtlé that runs on and"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.source.displayName(), test.name);
        EXPECT_EQ(GifSourceWrapper::create(test.source)->name.get(), test.name);
    }
}

TEST_F(GifSelectValueTest, SourcesCompareByFileOrByServiceId) {
    EXPECT_EQ(localGif("a.gif"), localGif("a.gif"));
    EXPECT_FALSE(localGif("a.gif") == localGif("b.gif"));
    EXPECT_EQ(GifSource::giphy(remoteGif("x", "one")), GifSource::giphy(remoteGif("x", "two")));
    EXPECT_EQ(std::hash<GifSource>()(GifSource::giphy(remoteGif("x", "one"))),
              std::hash<GifSource>()(GifSource::giphy(remoteGif("x", "two"))));
    EXPECT_FALSE(GifSource::giphy(remoteGif("x", "")) == localGif("x"));
}

TEST_F(GifSelectValueTest, AddingOneFileSelectsItShowsItAndAnnouncesIt) {
    auto value = playlist(3);
    NoticeLog notices;
    value->addSource(localGif("new.gif"));
    EXPECT_EQ(value->sources().size(), 4u);
    EXPECT_EQ(value->selected(), 3);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"local:new.gif"});
    EXPECT_EQ(notices.paths, std::vector<std::filesystem::path>{"/media/new.gif"});
}

TEST_F(GifSelectValueTest, AddingSeveralIsOneUndoStepThatKeepsTheSelection) {
    auto manager = std::make_shared<UndoManager>();
    manager->setGroupsByEvent(false);
    PlaylistUndo::setUndoManager(manager);
    auto value = playlist(1);
    value->setRecordsUndo(true);
    NoticeLog notices;
    value->addSources({localGif("a.gif"), GifSource::giphy(remoteGif("r", "Remote")), localGif("b.gif")});
    EXPECT_EQ(value->sources().size(), 4u);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_EQ(manager->undoCount(), 1u);
    EXPECT_EQ(manager->undoActionName(), "Add to Playlist");
    EXPECT_EQ(notices.paths, (std::vector<std::filesystem::path>{"/media/a.gif", "/media/b.gif"}));
    manager->undo();
    EXPECT_EQ(value->sources().size(), 1u);
    PlaylistUndo::setUndoManager({});
}

TEST_F(GifSelectValueTest, ApplyingShowsLocalAndRemoteItemsAndClearsPastTheEnd) {
    auto value = playlist(1);
    value->addSources({GifSource::giphy(remoteGif("r1", "Remote"))});
    value->setSelected(1);
    value->setSelected(0);
    value->setSelected(5);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"giphy:r1", "local:clip0.gif", "clear"}));
    // Without a renderer only the index moves.
    value->setDelegate({});
    value->setSelected(1);
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(renderer->calls.size(), 3u);
}

TEST_F(GifSelectValueTest, ReplacingAnItemLoadsTheChosenFileWithoutChangingTheSelection) {
    testing::InstalledFileChooser installed;
    auto value = playlist(3);
    auto second = value->sources()[1];
    int announced = 0;
    auto connection = second->objectWillChange.connect([&] { ++announced; });
    NoticeLog notices;

    value->replaceItem(second);  // cancelled
    EXPECT_TRUE(renderer->calls.empty());
    ASSERT_EQ(installed.chooser->requests.size(), 1u);
    const FileChooser::Request& request = installed.chooser->requests[0];
    EXPECT_EQ(request.message, "Select a replacement GIF");
    EXPECT_TRUE(request.canChooseFiles);
    EXPECT_FALSE(request.canChooseDirectories);
    EXPECT_FALSE(request.allowsMultipleSelection);
    EXPECT_EQ(request.allowedContentTypes, std::vector<std::string>{"image/gif"});

    installed.chooser->answer = {"/other/replacement.final.gif"};
    value->replaceItem(second);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(second->name.get(), "replacement.final");
    ASSERT_TRUE(second->source().localURL());
    EXPECT_EQ(second->source().localURL()->path(), "/other/replacement.final.gif");
    EXPECT_GE(announced, 1);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"local:replacement.final.gif"});
    EXPECT_EQ(notices.paths, std::vector<std::filesystem::path>{"/other/replacement.final.gif"});

    // An item no longer in the list still changes, but nothing is shown.
    value->removeSourceAt(1);
    renderer->calls.clear();
    installed.chooser->answer = {"/other/again.gif"};
    value->replaceItem(second);
    EXPECT_EQ(second->name.get(), "again");
    EXPECT_TRUE(renderer->calls.empty());
    connection.disconnect();
}

TEST_F(GifSelectValueTest, DroppedFilesAreTakenOnlyWhenTheyAreGifs) {
    auto value = playlist(0);
    EXPECT_TRUE(value->addFile("/drop/Loop.GIF"));
    EXPECT_FALSE(value->addFile("/drop/photo.png"));
    EXPECT_FALSE(value->addFile("/drop/noextension"));
    EXPECT_EQ(value->sources().size(), 1u);
    EXPECT_EQ(value->selected(), 0);
}

TEST_F(GifSelectValueTest, StoredFormReadsAndWritesTheFixture) {
    nlohmann::json stored = testing::playlistFixture("gif_value.json");
    auto value = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
    ASSERT_EQ(value->sources().size(), 2u);
    const auto& local = value->sources()[0];
    EXPECT_EQ(local->id().uuidString(), "6B1E3C7A-2D0F-4E55-9B3A-0C8E1F2A3B4C");
    EXPECT_EQ(local->source().localURL()->path(), "/media/party night/party.time.gif");
    EXPECT_EQ(local->name.get(), "party.time");
    const auto& remote = value->sources()[1];
    ASSERT_TRUE(remote->source().gif());
    EXPECT_EQ(remote->source().gif()->id, "xT9IgG50Fb7Mi0prBC");
    EXPECT_FALSE(remote->trigger()->isMapped());
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(value->autoplay()->playback(), AutoPlayer::Playback::fourBars);
    EXPECT_EQ(value->randomTrigger()->id().uuidString(), "5C4B3A29-1807-4F6E-8D5C-4B3A29180716");

    nlohmann::json written = encodeToJSON(*value);
    auto reread = decodeFromJSON<std::shared_ptr<GifSelectValue>>(written);
    EXPECT_EQ(encodeToJSON(*reread), written);
    EXPECT_EQ(written["sources"][0]["source"], stored["sources"][0]["source"]);
    EXPECT_EQ(written["sources"][1]["source"], stored["sources"][1]["source"]);
    EXPECT_EQ(written["random_trigger"]["id"], stored["random_trigger"]["id"]);
}

TEST_F(GifSelectValueTest, AGifSourceNeedsExactlyOneCaseKey) {
    for (const nlohmann::json& stored :
         {nlohmann::json::object(),
          nlohmann::json{{"giphy", {{"_0", nullptr}}}, {"local", {{"_0", "file:///a.gif"}}}},
          nlohmann::json{{"remote", {{"_0", "file:///a.gif"}}}}}) {
        try {
            decodeFromJSON<GifSource>(stored);
            ADD_FAILURE() << stored.dump();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "GifSource");
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    // Another key beside the one case is ignored.
    GifSource source = decodeFromJSON<GifSource>({{"local", {{"_0", "file:///a.gif"}}}, {"note", 1}});
    EXPECT_TRUE(source.isLocal());
    EXPECT_THROW(decodeFromJSON<GifSource>({{"local", nlohmann::json::object()}}), DecodingError);
    EXPECT_THROW(decodeFromJSON<GifSource>({{"local", {{"_0", 5}}}}), DecodingError);
}

TEST_F(GifSelectValueTest, AWrapperWithoutTriggerReadsWithANewSwitchAndAFailingOneFailsThePlaylist) {
    nlohmann::json stored = testing::playlistFixture("gif_value.json");
    auto value = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
    EXPECT_FALSE(value->sources()[1]->trigger()->isOn());
    EXPECT_FALSE(value->sources()[1]->lastTriggerState);

    stored["sources"][0].erase("name");
    try {
        decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    }
}

}  // namespace
}  // namespace quillora
