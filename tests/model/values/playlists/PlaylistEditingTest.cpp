#include "model/values/playlists/PlaylistEditing.h"

#include <gtest/gtest.h>

#include "model/values/playlists/GifSelectValue.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"

namespace quillora {
namespace {

std::shared_ptr<GifSourceWrapper> clip(const std::string& name) {
    return GifSourceWrapper::create(GifSource::local(MediaURL::fileURL("/media/" + name + ".gif")));
}

class PlaylistEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        value = GifSelectValue::create({clip("a"), clip("b"), clip("c"), clip("d")});
        value->setDelegate(renderer);
    }
    void TearDown() override { testing::settle(); }
    std::shared_ptr<testing::RecordingGifRenderer> renderer = std::make_shared<testing::RecordingGifRenderer>();
    std::shared_ptr<GifSelectValue> value;
};

TEST_F(PlaylistEditingTest, RemovingKeepsTheSelectedItemWithoutShowingItAgain) {
    value->setSelected(2);
    auto selected = value->selectedSource();
    value->setInspectedItemID(value->sources()[0]->id());
    renderer->calls.clear();
    PlaylistEditing::removeItem<GifSourceWrapper>(*value, *value->sources()[0]);
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(value->selectedSource(), selected);
    EXPECT_FALSE(value->inspectedItemID());
    EXPECT_TRUE(renderer->calls.empty());

    // The selected item itself: the next one takes its place; the last one moves back.
    PlaylistEditing::removeItem<GifSourceWrapper>(*value, *selected);
    EXPECT_EQ(value->selected(), 1);
    EXPECT_EQ(value->selectedSource()->name.get(), "d");
    PlaylistEditing::removeItem<GifSourceWrapper>(*value, *value->sources()[1]);
    EXPECT_EQ(value->selected(), 0);
}

TEST_F(PlaylistEditingTest, RemovingAStrangerChangesNothing) {
    value->setInspectedItemID(value->sources()[1]->id());
    PlaylistEditing::removeItem<GifSourceWrapper>(*value, *clip("x"));
    EXPECT_EQ(value->sources().size(), 4u);
    EXPECT_EQ(value->inspectedItemID(), value->sources()[1]->id());
}

TEST_F(PlaylistEditingTest, InsertingKeepsTheSelectionOrSelectsIntoAnEmptyList) {
    value->setSelected(1);
    auto selected = value->selectedSource();
    auto inserted = clip("new");
    PlaylistEditing::insertItem<GifSourceWrapper>(*value, inserted, value->sources()[0]);
    EXPECT_EQ(value->sources()[1], inserted);
    EXPECT_EQ(value->selectedSource(), selected);
    EXPECT_EQ(value->inspectedItemID(), inserted->id());

    auto appended = clip("end");
    PlaylistEditing::insertItem<GifSourceWrapper>(*value, appended, clip("stranger"));
    EXPECT_EQ(value->sources().back(), appended);

    auto empty = GifSelectValue::create();
    empty->setDelegate(renderer);
    renderer->calls.clear();
    auto first = clip("first");
    PlaylistEditing::insertItem<GifSourceWrapper>(*empty, first, nullptr);
    EXPECT_EQ(empty->selected(), 0);
    EXPECT_EQ(empty->selectedSource(), first);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"local:first.gif"});
}

TEST_F(PlaylistEditingTest, ClearingSelectsZeroAndInspectsNothing) {
    value->setSelected(3);
    value->setInspectedItemID(value->sources()[3]->id());
    PlaylistEditing::removeAllItems<GifSourceWrapper>(*value);
    EXPECT_TRUE(value->sources().empty());
    EXPECT_EQ(value->selected(), 0);
    EXPECT_FALSE(value->inspectedItemID());
    EXPECT_EQ(renderer->calls.back(), "clear");
}

}  // namespace
}  // namespace quillora
