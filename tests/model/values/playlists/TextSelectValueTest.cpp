#include "model/values/playlists/TextSelectValue.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"

namespace quillora {
namespace {

using testing::press;
using testing::settle;

class RecordingTextOwner : public TextSelectValueDelegate {
public:
    void didSelectSource(const std::shared_ptr<TextValueWrapper>& item) override { calls.push_back(item->text()); }
    void didClearSource() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

class TextSelectValueTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::drain(); }
    void TearDown() override { settle(); }
    std::shared_ptr<TextSelectValue> playlist(std::vector<std::string> texts) {
        TextSelectValue::ItemList items;
        for (auto& text : texts) items.push_back(TextValueWrapper::create(text));
        auto value = TextSelectValue::create(items);
        value->setDelegate(owner);
        settle();
        return value;
    }
    testing::PlaylistFrames frames;
    std::shared_ptr<RecordingTextOwner> owner = std::make_shared<RecordingTextOwner>();
};

TEST_F(TextSelectValueTest, EverySelectionIsStoredThenToldToTheOwner) {
    auto single = playlist({"Only"});
    single->performSelectNext();
    EXPECT_EQ(single->selected(), 0);
    single->reindexSelection(0);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"Only", "Only"}));

    owner->calls.clear();
    auto value = playlist({"A", "B", "C"});
    value->removeItem(*value->sources()[0]);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"B"});
    value->selectIndex(7);
    EXPECT_EQ(value->selected(), 7);
    EXPECT_EQ(owner->calls.back(), "clear");
    value->addSource(TextValueWrapper::create("D"));
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(owner->calls.back(), "D");
}

TEST_F(TextSelectValueTest, OwnersSeeTheStoredSelectionWhenTheyAreTold) {
    // The owner reads the value back while it is told: the index is already stored.
    class ReadingOwner : public TextSelectValueDelegate {
    public:
        explicit ReadingOwner(TextSelectValue*& value) : value_(value) {}
        void didSelectSource(const std::shared_ptr<TextValueWrapper>&) override { seen.push_back(value_->selected()); }
        void didClearSource() override {}
        std::vector<int64_t> seen;

    private:
        TextSelectValue*& value_;
    };
    TextSelectValue* raw = nullptr;
    auto reader = std::make_shared<ReadingOwner>(raw);
    auto value = playlist({"A", "B", "C"});
    raw = value.get();
    value->setDelegate(reader);
    value->setSelected(2);
    value->selectItem(*value->sources()[1]);
    EXPECT_EQ(reader->seen, (std::vector<int64_t>{2, 1}));
}

TEST_F(TextSelectValueTest, TriggersPostTheirSelectionsAndNoFileIsTaken) {
    auto value = playlist({"A", "B", "C"});
    press(*value->prevTrigger(), true);
    frames.frame(*value);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(owner->calls.back(), "C");
    EXPECT_FALSE(value->addFile("/texts/notes.txt"));
    value->replaceItem(value->sources()[0]);
    EXPECT_EQ(value->sources().size(), 3u);
    settle();
    EXPECT_EQ(value->renderSelectedSource(), value->sources()[2]);
}

TEST_F(TextSelectValueTest, StoredFormFailuresNameTheTypeBeingRead) {
    auto value = playlist({"A", "B"});
    value->setSelected(1);
    nlohmann::json stored = encodeToJSON(*value);
    EXPECT_EQ(stored.size(), 6u);
    owner->calls.clear();
    auto read = decodeFromJSON<std::shared_ptr<TextSelectValue>>(stored);
    EXPECT_EQ(read->selected(), 1);
    EXPECT_EQ(read->sources()[1]->text(), "B");
    EXPECT_TRUE(read->recordsUndo());
    EXPECT_TRUE(owner->calls.empty());

    nlohmann::json textless = stored;
    textless["sources"][0].erase("text");
    nlohmann::json noAutoplay = stored;
    noAutoplay.erase("autoplay");
    for (const nlohmann::json& damaged : {textless, noAutoplay}) {
        try {
            decodeFromJSON<std::shared_ptr<TextSelectValue>>(damaged);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "TextSelectValue");
        }
    }
    try {
        decodeFromJSON<std::shared_ptr<TextSelectValue>>(nlohmann::json(3));
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.typeName(), "TextSelectValue");
    }
}

}  // namespace
}  // namespace quillora
