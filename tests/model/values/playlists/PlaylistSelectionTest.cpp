#include "model/values/playlists/PlaylistSelection.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/sources/TransportPickSequence.h"
#include "model/sources/TransportStamp.h"
#include "model/values/playlists/GifSelectValue.h"
#include "model/values/playlists/PlaylistUndo.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"
#include "tests/support/LogCapture.h"

// The shared selection machinery, driven through the GIF playlist (the member that follows it
// without departures).
namespace quillora {
namespace {

using testing::press;
using testing::settle;

std::shared_ptr<GifSourceWrapper> clip(int number) {
    return GifSourceWrapper::create(
        GifSource::local(MediaURL::fileURL("/media/clip" + std::to_string(number) + ".gif")));
}

class PlaylistSelectionTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::drain(); }
    void TearDown() override { settle(); }

    std::shared_ptr<GifSelectValue> playlist(int count, int64_t selected = 0) {
        GifSelectValue::ItemList items;
        for (int i = 0; i < count; ++i) items.push_back(clip(i));
        auto value = GifSelectValue::create(items);
        value->setDelegate(renderer);
        value->setSelected(selected);
        renderer->calls.clear();
        settle();
        return value;
    }
    // One frame, then the selection tasks it posted.
    void frameAndRun(GifSelectValue& value, bool withTrack = true) {
        frames.frame(value, withTrack);
        MainQueue::drain();
    }

    testing::PlaylistFrames frames;
    std::shared_ptr<testing::RecordingGifRenderer> renderer = std::make_shared<testing::RecordingGifRenderer>();
};

TEST_F(PlaylistSelectionTest, NextAndPreviousEdgesWrapAround) {
    auto value = playlist(3, 2);
    press(*value->nextTrigger(), true);
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"local:clip0.gif"});

    press(*value->nextTrigger(), false);
    press(*value->prevTrigger(), true);
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 2);
}

TEST_F(PlaylistSelectionTest, AHeldTriggerSelectsOnceUntilItWasOffForAFrame) {
    auto value = playlist(4);
    press(*value->nextTrigger(), true);
    for (int i = 0; i < 5; ++i) frameAndRun(*value);
    EXPECT_EQ(value->selected(), 1);
    press(*value->nextTrigger(), false);
    frameAndRun(*value);
    press(*value->nextTrigger(), true);
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 2);
}

TEST_F(PlaylistSelectionTest, EdgesOfOneFrameRunInOrderAndTheLastDecides) {
    auto value = playlist(5);
    press(*value->nextTrigger(), true);
    press(*value->randomTrigger(), true);
    frameAndRun(*value);
    // The random pick starts from the item the next edge selected.
    TransportPickSequence reference;
    int64_t expected = reference.pickOtherIndex(5, 1, value->randomTrigger()->id().firstEightBytes());
    EXPECT_EQ(value->selected(), expected);

    auto other = playlist(5);
    press(*other->nextTrigger(), true);
    press(*other->sources()[3]->trigger(), true);
    frameAndRun(*other);
    EXPECT_EQ(other->selected(), 3);
}

TEST_F(PlaylistSelectionTest, RandomNeedsTwoItemsAndAlwaysLeavesTheCurrentOne) {
    auto pair = playlist(2);
    for (int i = 0; i < 6; ++i) {
        int64_t before = pair->selected();
        pair->performSelectRandom();
        EXPECT_NE(pair->selected(), before);
    }
    auto single = playlist(1);
    single->performSelectRandom();
    EXPECT_EQ(single->selected(), 0);
    EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(PlaylistSelectionTest, RandomPicksReplayAfterEveryTransportRestart) {
    auto value = playlist(6);
    auto run = [&] {
        value->setSelected(0);
        std::vector<int64_t> picks;
        for (int i = 0; i < 8; ++i) {
            value->performSelectRandom();
            picks.push_back(value->selected());
        }
        return picks;
    };
    incrementTransportRestartStamp();
    std::vector<int64_t> first = run();
    incrementTransportRestartStamp();
    EXPECT_EQ(run(), first);
    // Another trigger seeds another sequence.
    auto other = playlist(6);
    incrementTransportRestartStamp();
    std::vector<int64_t> otherPicks;
    other->setSelected(0);
    for (int i = 0; i < 8; ++i) {
        other->performSelectRandom();
        otherPicks.push_back(other->selected());
    }
    EXPECT_NE(otherPicks, first);
}

TEST_F(PlaylistSelectionTest, ATransportRestartSelectsTheFirstItemOnlyWithAMappedTrigger) {
    auto unmapped = playlist(4, 2);
    frameAndRun(*unmapped);
    incrementTransportRestartStamp();
    frameAndRun(*unmapped);
    EXPECT_EQ(unmapped->selected(), 2);
    EXPECT_EQ(unmapped->randomPicks().triggerWatch, transportRestartStamp());

    auto mapped = playlist(4, 2);
    testing::mapToClock(*mapped->randomTrigger());
    frameAndRun(*mapped);
    incrementTransportRestartStamp();
    // An edge of the same frame posts another change; the restart still wins.
    press(*mapped->nextTrigger(), true);
    frameAndRun(*mapped);
    EXPECT_EQ(mapped->selected(), 0);
}

TEST_F(PlaylistSelectionTest, WithoutATrackNothingIsEvaluatedAndEdgesAreComparedLater) {
    auto value = playlist(3);
    press(*value->nextTrigger(), true);
    frameAndRun(*value, false);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_FALSE(value->lastNextState());
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 1);

    // Switched off and on again while no track is passed: the edge is not seen.
    press(*value->nextTrigger(), false);
    frameAndRun(*value, false);
    press(*value->nextTrigger(), true);
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 1);
}

TEST_F(PlaylistSelectionTest, RemovalSelectsThePredecessorOfTheRemovedItem) {
    auto value = playlist(5);
    value->removeItem(*value->sources()[3]);
    EXPECT_EQ(value->sources().size(), 4u);
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"local:clip2.gif"});

    auto single = playlist(1);
    single->removeItem(*single->sources()[0]);
    EXPECT_EQ(single->selected(), 0);
    EXPECT_EQ(single->selectedSource(), nullptr);

    auto stranger = clip(9);
    value->removeItem(*stranger);
    EXPECT_EQ(value->sources().size(), 4u);
}

TEST_F(PlaylistSelectionTest, SelectingByIdInspectsTheItemAndIgnoresStrangers) {
    auto value = playlist(3);
    value->selectItem(*clip(7));
    EXPECT_EQ(value->selected(), 0);
    EXPECT_FALSE(value->inspectedItemID());
    value->selectItem(*value->sources()[2]);
    EXPECT_EQ(value->selected(), 2);
    EXPECT_EQ(value->inspectedItemID(), value->sources()[2]->id());
}

TEST_F(PlaylistSelectionTest, ReindexingMovesTheSelectionWithoutShowingAnything) {
    auto value = playlist(3, 1);
    auto items = value->sources();
    std::swap(items[0], items[1]);
    value->setSources(items);
    value->reindexSelection(0);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_FALSE(value->isReindexingSelection());
}

TEST_F(PlaylistSelectionTest, ProtocolAndAutoPlayerRequestsLandOnTheMainQueue) {
    auto value = playlist(3, 1);
    value->selectNext();
    EXPECT_EQ(value->selected(), 1);
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 2);
    value->autoPlayNext();
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    value->setSelected(2);
    value->autoPlayReset();
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 0);
    value->selectPrevious();
    MainQueue::drain();
    EXPECT_EQ(value->selected(), 2);
}

TEST_F(PlaylistSelectionTest, APostedIndexPastTheEndClearsTheRendererAndStays) {
    auto value = playlist(3);
    value->selectIndex(5);
    EXPECT_EQ(value->selected(), 5);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"clear"});
    EXPECT_EQ(value->selectedSource(), nullptr);
    value->performSelectNext();
    EXPECT_EQ(value->selected(), 0);
}

TEST_F(PlaylistSelectionTest, TheFrameReadsTheRenderCopyOfTheList) {
    auto value = playlist(2);
    auto items = value->sources();
    items.push_back(clip(2));
    {
        // While a frame runs, the longer list waits for it.
        testing::HeldFrame runningFrame;
        value->setSources(items);
        EXPECT_EQ(value->renderSources().size(), 2u);
    }
    settle();
    EXPECT_EQ(value->renderSources().size(), 3u);
    press(*value->sources()[2]->trigger(), true);
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 2);
}

class PlaylistUndoTest : public PlaylistSelectionTest {
protected:
    void SetUp() override {
        PlaylistSelectionTest::SetUp();
        manager->setGroupsByEvent(false);
        PlaylistUndo::setUndoManager(manager);
    }
    void TearDown() override {
        PlaylistUndo::setUndoManager({});
        PlaylistSelectionTest::TearDown();
    }
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>();
};

TEST_F(PlaylistUndoTest, OnlyValuesThatRecordUndoRegisterListChanges) {
    auto fresh = playlist(2);
    fresh->addSource(GifSource::local(MediaURL::fileURL("/media/new.gif")));
    EXPECT_EQ(manager->undoCount(), 0u);

    nlohmann::json stored = encodeToJSON(*fresh);
    auto read = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
    EXPECT_TRUE(read->recordsUndo());
    read->addSource(GifSource::local(MediaURL::fileURL("/media/other.gif")));
    EXPECT_EQ(manager->undoCount(), 1u);
    EXPECT_EQ(manager->undoActionName(), "Add to Playlist");

    // A pure reorder registers nothing.
    auto items = read->sources();
    std::swap(items[0], items[1]);
    read->setSources(items);
    EXPECT_EQ(manager->undoCount(), 1u);

    manager->disableUndoRegistration();
    read->removeSourceAt(0);
    manager->enableUndoRegistration();
    EXPECT_EQ(manager->undoCount(), 1u);
}

TEST_F(PlaylistUndoTest, UndoAndRedoRestoreTheItemsAndTheSelection) {
    auto value = playlist(4, 2);
    value->setRecordsUndo(true);
    auto selectedItem = value->sources()[2];
    auto removedItem = value->sources()[1];
    value->removeItem(*removedItem);
    EXPECT_EQ(manager->undoActionName(), "Remove from Playlist");
    EXPECT_EQ(value->selected(), 0);

    value->setSelected(1);  // the item that was selected before the removal
    ASSERT_EQ(value->sources()[1], selectedItem);
    renderer->calls.clear();
    manager->undo();
    ASSERT_EQ(value->sources().size(), 4u);
    EXPECT_EQ(value->sources()[1], removedItem);
    // The item selected just before the undo keeps its selection quietly at its new place.
    EXPECT_EQ(value->selected(), 2);
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_EQ(manager->redoActionName(), "Remove from Playlist");

    manager->redo();
    EXPECT_EQ(value->sources().size(), 3u);
    EXPECT_EQ(value->selectedSource(), selectedItem);
    EXPECT_EQ(manager->undoActionName(), "Remove from Playlist");
    EXPECT_FALSE(PlaylistUndo::actionNameInProgress());
}

TEST_F(PlaylistUndoTest, AnUndoOfAValueThatIsGoneDoesNothing) {
    auto value = playlist(2);
    value->setRecordsUndo(true);
    value->addSource(GifSource::local(MediaURL::fileURL("/media/new.gif")));
    value.reset();
    settle();
    manager->undo();
    EXPECT_FALSE(manager->canRedo());
}

TEST_F(PlaylistSelectionTest, TriggersMissingFromTheStoredFormReadAsNewSwitchesThatAreOff) {
    auto value = playlist(2, 1);
    nlohmann::json stored = encodeToJSON(*value);
    EXPECT_EQ(stored.size(), 6u);
    stored.erase("next_trigger");
    auto read = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
    EXPECT_FALSE(read->nextTrigger()->isOn());
    EXPECT_FALSE(read->nextTrigger()->isMapped());
    EXPECT_EQ(read->selected(), 1);
    EXPECT_NE(read->id(), value->id());
    EXPECT_EQ(read->autoplay()->delegate().get(), static_cast<AutoPlayDelegate*>(read.get()));

    for (const char* required : {"sources", "selected", "autoplay"}) {
        nlohmann::json damaged = encodeToJSON(*value);
        damaged.erase(required);
        EXPECT_THROW(decodeFromJSON<std::shared_ptr<GifSelectValue>>(damaged), DecodingError) << required;
    }
}

TEST_F(PlaylistSelectionTest, DamagedStoredSelectionsAreClampedOnRead) {
    auto value = playlist(3, 1);
    struct Case {
        int64_t stored;
        int64_t read;  // past the end stays past the end: nothing shown
    };
    const Case cases[] = {{INT64_MAX, 3}, {4, 3}, {3, 3}, {2, 2}, {-1, 0}, {INT64_MIN, 0}};
    for (const Case& c : cases) {
        nlohmann::json stored = encodeToJSON(*value);
        stored["selected"] = c.stored;
        auto read = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
        EXPECT_EQ(read->selected(), c.read) << c.stored;
        read->performSelectNext();
        EXPECT_EQ(read->selected(), (c.read + 1) % 3) << c.stored;
    }
}

TEST_F(PlaylistSelectionTest, StepsFromAnyIndexStayInsideTheListWithoutOverflow) {
    // The expected steps are the index's remainder modulo 3 plus or minus one: INT64_MAX and
    // INT64_MIN both leave 1.
    struct Case {
        int64_t index;
        int64_t next;
        int64_t previous;
    };
    const Case cases[] = {{INT64_MAX, 2, 0}, {INT64_MIN, 2, 0}, {INT64_MAX - 1, 1, 2}, {-1, 0, 1}, {5, 0, 1}};
    for (const Case& c : cases) {
        auto value = playlist(3);
        value->selectIndex(c.index);
        value->performSelectNext();
        EXPECT_EQ(value->selected(), c.next) << c.index;
        value->selectIndex(c.index);
        value->performSelectPrevious();
        EXPECT_EQ(value->selected(), c.previous) << c.index;
    }
}

TEST_F(PlaylistSelectionTest, StoredItemsBeyondTheCapAreDropped) {
    testing::LogCapture log;
    nlohmann::json stored = encodeToJSON(*playlist(1));
    nlohmann::json item = stored["sources"][0];
    stored["sources"] = nlohmann::json::array();
    for (size_t i = 0; i < limits::maximumPlaylistItems + 2; ++i) stored["sources"].push_back(item);
    auto read = decodeFromJSON<std::shared_ptr<GifSelectValue>>(stored);
    EXPECT_EQ(read->sources().size(), limits::maximumPlaylistItems);
    bool logged = false;
    for (const std::string& line : log.lines()) logged = logged || line.find("sources") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace quillora
