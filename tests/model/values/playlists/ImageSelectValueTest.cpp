#include "model/values/playlists/ImageSelectValue.h"

#include <gtest/gtest.h>

#include <any>
#include <map>

#include <nlohmann/json.hpp>

#include "model/values/playlists/LocalMediaNotice.h"
#include "model/values/playlists/PlaylistUndo.h"
#include "platform/coding/Codable.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"

namespace quillora {
namespace {

using testing::press;
using testing::settle;

MediaURL photo(const std::string& name) { return MediaURL::fileURL("/photos/" + name); }

class RecordingImageRenderer : public ImageSelectValueDelegate {
public:
    void didSelectSource(const std::shared_ptr<ImageSourceWrapper>& item) override {
        calls.push_back(item->url.get().lastPathComponent());
    }
    void didClearSource() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

class ImageSelectValueTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::drain(); }
    void TearDown() override { settle(); }
    std::shared_ptr<ImageSelectValue> playlist(int count, int64_t selected = 0) {
        ImageSelectValue::ItemList items;
        for (int i = 0; i < count; ++i) items.push_back(ImageSourceWrapper::create(photo("p" + std::to_string(i) + ".png")));
        auto value = ImageSelectValue::create(items);
        value->setDelegate(renderer);
        if (selected != 0) value->setSelected(selected);
        renderer->calls.clear();
        settle();
        return value;
    }
    void frame(ImageSelectValue& value, float clock = 0) {
        frames.project->time().time = clock;
        frames.frame(value);
    }
    testing::PlaylistFrames frames;
    std::shared_ptr<RecordingImageRenderer> renderer = std::make_shared<RecordingImageRenderer>();
};

TEST_F(ImageSelectValueTest, SelectionStepsComputeFromTheRenderSideCopyAndPostOnlyMoves) {
    auto value = playlist(3, 1);
    EXPECT_EQ(value->renderSelected(), 1);
    // Two requests before the first task ran compute from the same copy.
    // Selections are counted by what the renderer was shown, not by main-queue tasks, which
    // other work may add.
    value->selectNext();
    value->selectNext();
    EXPECT_EQ(value->selected(), 1);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"p2.png", "p2.png"}));

    auto single = playlist(1);
    single->selectNext();
    single->selectPrevious();
    single->selectRandom();
    MainQueue::drain();
    EXPECT_TRUE(renderer->calls.empty());

    auto empty = playlist(0);
    empty->selectNext();
    empty->selectPrevious();
    empty->selectRandom();
    empty->selectFirst();
    MainQueue::drain();
    EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(ImageSelectValueTest, TriggerEdgesDecideOnTheRenderThread) {
    auto value = playlist(3, 2);
    press(*value->nextTrigger(), true);
    frame(*value);
    EXPECT_EQ(value->selected(), 2);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(value->renderSelected(), 0);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"p0.png"});
}

TEST_F(ImageSelectValueTest, SelectFirstMovesTheRenderSideAtOnce) {
    auto value = playlist(5, 3);
    testing::runFrame([&] { value->autoPlayReset(); });
    EXPECT_EQ(value->renderSelected(), 0);
    EXPECT_EQ(value->selected(), 3);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    renderer->calls.clear();
    value->selectFirst();
    MainQueue::drain();
    EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(ImageSelectValueTest, ItemTriggersCountOnlyWhileOneOfThemIsMapped) {
    auto value = playlist(4);
    // Switched on by hand with none mapped: neither acted on nor remembered.
    press(*value->sources()[2]->trigger(), true);
    frame(*value);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    EXPECT_FALSE(value->sources()[2]->lastTriggerState);

    // Two mapped triggers of items not shown rise together: both post, the later decides.
    press(*value->sources()[2]->trigger(), false);
    testing::mapToClock(*value->sources()[1]->trigger());
    testing::mapToClock(*value->sources()[3]->trigger());
    // Selections are counted by what the renderer was shown, not by main-queue tasks, which
    // the triggers' own interface updates and earlier work add.
    frame(*value, 0);
    frame(*value, 1);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 3);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"p1.png", "p3.png"}));

    // The shown item's own trigger posts nothing but is remembered.
    frame(*value, 0);
    value->sources()[1]->trigger()->setMap(std::nullopt);
    settle();
    renderer->calls.clear();
    frame(*value, 1);
    MainQueue::drain();
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_EQ(value->selected(), 3);
    EXPECT_TRUE(value->sources()[3]->lastTriggerState);
}

TEST_F(ImageSelectValueTest, ReindexingMovesTheRenderSideWithoutTellingTheRenderer) {
    auto value = playlist(3);
    value->reindexSelection(2);
    EXPECT_EQ(value->renderSelected(), 2);
    EXPECT_EQ(value->selected(), 2);
    EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(ImageSelectValueTest, AddingFilesNamesThemAndAnnouncesThem) {
    auto manager = std::make_shared<UndoManager>();
    manager->setGroupsByEvent(false);
    PlaylistUndo::setUndoManager(manager);
    auto value = playlist(1);
    value->setRecordsUndo(true);
    std::vector<std::filesystem::path> notices;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        std::string(LocalMediaNotice::name), [&](const Notification& notification) {
            auto info = std::any_cast<std::map<std::string, std::any>>(notification.userInfo);
            notices.push_back(std::any_cast<std::filesystem::path>(info.at("url")));
        });

    value->addSources({photo("a.png"), photo("photo.final.jpeg"), photo("c.png")});
    EXPECT_EQ(manager->undoCount(), 1u);
    EXPECT_EQ(manager->undoActionName(), "Add to Playlist");
    EXPECT_EQ(notices, (std::vector<std::filesystem::path>{"/photos/a.png", "/photos/photo.final.jpeg", "/photos/c.png"}));
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(value->renderSelected(), 0);
    EXPECT_EQ(value->sources()[2]->name.get(), "photo.final");

    value->addSource(photo("d.png"));
    EXPECT_EQ(value->selected(), 4);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"d.png"});
    EXPECT_TRUE(value->addFile("/drop/e.JPG"));
    EXPECT_FALSE(value->addFile("/drop/e.gif"));
    PlaylistUndo::setUndoManager({});
}

TEST_F(ImageSelectValueTest, RepointingLoadsTheItemWhetherOrNotItIsSelected) {
    testing::InstalledFileChooser installed;
    auto value = playlist(3);
    auto item = value->sources()[2];
    value->setSourceURL(item, photo("Other.One.png"));
    EXPECT_EQ(item->name.get(), "Other.One");
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"Other.One.png"});

    installed.chooser->answer = {"/chosen/new.jpeg"};
    value->replaceItem(item);
    ASSERT_EQ(installed.chooser->requests.size(), 1u);
    EXPECT_EQ(installed.chooser->requests[0].message, "Select a replacement image");
    EXPECT_EQ(installed.chooser->requests[0].allowedContentTypes,
              (std::vector<std::string>{"image/*", "image/png", "image/jpeg"}));
    EXPECT_EQ(item->url.get().path(), "/chosen/new.jpeg");
    EXPECT_EQ(renderer->calls.back(), "new.jpeg");
}

TEST_F(ImageSelectValueTest, StoredFormReadsTheFixtureAndNeedsTheAutoPlayer) {
    nlohmann::json stored = testing::playlistFixture("image_value.json");
    auto value = decodeFromJSON<std::shared_ptr<ImageSelectValue>>(stored);
    ASSERT_EQ(value->sources().size(), 2u);
    EXPECT_EQ(value->sources()[0]->url.get().path(), "/photos/Beach.Night.png");
    EXPECT_EQ(value->sources()[1]->name.get(), "Final");
    EXPECT_TRUE(value->sources()[1]->trigger()->isOn());
    EXPECT_FALSE(value->sources()[0]->trigger()->isOn());
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(value->renderSelected(), 1);
    EXPECT_FALSE(value->randomTrigger()->isOn());
    EXPECT_TRUE(value->recordsUndo());

    nlohmann::json written = encodeToJSON(*value);
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(encodeToJSON(*decodeFromJSON<std::shared_ptr<ImageSelectValue>>(written)), written);

    stored.erase("autoplay");
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<ImageSelectValue>>(stored), DecodingError);
}

}  // namespace
}  // namespace quillora
