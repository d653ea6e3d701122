#include "platform/undo/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

// A counter whose every change registers its own inverse, the way model edits do.
struct Counter {
    int value = 0;
    void set(int newValue, UndoManager* undo) {
        int old = value;
        UndoManager::registerUndoAction("Set Counter", [this, old, undo] { set(old, undo); }, undo, this);
        value = newValue;
    }
};

TEST(UndoManagerTest, UndoRegistersRedoAndRedoRegistersUndo) {
    UndoManager undo;
    Counter counter;
    counter.set(1, &undo);
    MainQueue::drain();
    counter.set(2, &undo);
    MainQueue::drain();
    EXPECT_EQ(undo.undoCount(), 2u);
    EXPECT_EQ(undo.undoActionName(), "Set Counter");

    undo.undo();
    EXPECT_EQ(counter.value, 1);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), "Set Counter");
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    undo.redo();
    EXPECT_EQ(counter.value, 2);
    EXPECT_EQ(undo.undoCount(), 2u);
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManagerTest, NewRegistrationClearsTheRedoStack) {
    UndoManager undo;
    Counter counter;
    counter.set(1, &undo);
    MainQueue::drain();
    undo.undo();
    ASSERT_TRUE(undo.canRedo());
    counter.set(5, &undo);
    EXPECT_FALSE(undo.canRedo());
}

TEST(UndoManagerTest, RegistrationsOfOneTurnFormOneGroupClosedByUndo) {
    UndoManager undo;
    Counter a, b;
    a.set(1, &undo);
    b.set(1, &undo);
    // Not drained: undo closes the open turn group itself.
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(undo.redoCount(), 1u);
}

TEST(UndoManagerTest, GroupRunsNewestFirst) {
    UndoManager undo;
    std::vector<int> order;
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order.push_back(1); });
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { order.push_back(2); });
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.undo();  // refused while a group is open
    EXPECT_TRUE(order.empty());
    undo.endUndoGrouping();
    undo.undo();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(UndoManagerTest, EmptyGroupsAreDropped) {
    UndoManager undo;
    undo.beginUndoGrouping();
    undo.setActionName("Nothing");
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());

    // A step whose undo registers nothing leaves nothing to redo.
    undo.registerUndo(nullptr, [] {});
    undo.undo();
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerTest, LevelsDropTheOldestGroups) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    undo.setLevelsOfUndo(2);
    std::vector<int> undone;
    for (int i = 0; i < 4; ++i) undo.registerUndo(nullptr, [&undone, i] { undone.push_back(i); });
    EXPECT_EQ(undo.undoCount(), 2u);
    undo.undo();
    undo.undo();
    undo.undo();
    EXPECT_EQ(undone, (std::vector<int>{3, 2}));
}

TEST(UndoManagerTest, DisabledRegistrationAndRemovalByTarget) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    int a = 0, b = 0;
    undo.disableUndoRegistration();
    undo.registerUndo(&a, [&] { a = 9; });
    EXPECT_FALSE(undo.canUndo());
    undo.enableUndoRegistration();
    undo.registerUndo(&a, [&] { a = 1; });
    undo.registerUndo(&b, [&] { b = 1; });
    undo.removeAllActions(&b);
    EXPECT_EQ(undo.undoCount(), 1u);
    undo.undo();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(UndoManagerTest, RegisterUndoActionWithoutManagerOrNameKeepsTheLastName) {
    UndoManager::registerUndoAction("Ignored", [] { FAIL(); }, nullptr);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    UndoManager::registerUndoAction("Named", [] {}, &undo);
    UndoManager::registerUndoAction("", [] {}, &undo);
    EXPECT_EQ(undo.undoActionName(), "");
    undo.undo();
    EXPECT_EQ(undo.undoActionName(), "Named");
}

TEST(UndoManagerTest, ChangedIsEmittedWhenTheTurnGroupCloses) {
    UndoManager undo;
    int changes = 0;
    auto connection = undo.changed.connect([&] { ++changes; });
    undo.registerUndo(nullptr, [] {});
    EXPECT_EQ(changes, 0);
    MainQueue::drain();
    EXPECT_EQ(changes, 1);
    connection.disconnect();
}

}  // namespace
}  // namespace quillora
