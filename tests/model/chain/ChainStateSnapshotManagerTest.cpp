#include "model/chain/ChainStateSnapshotManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using nlohmann::json;
using Slot = ChainStateSnapshotManager::Slot;

UUID snapshotID(int number) { return UUID::initNameBased(UUID(), "snapshot" + std::to_string(number)); }

json snapshot(int number) { return {{"id", snapshotID(number).uuidString()}, {"name", "S" + std::to_string(number)}}; }

Slot snapshotObject(int number) { return decodeFromJSON<Slot>(snapshot(number)); }

std::shared_ptr<ChainStateSnapshotManager> read(const json& stored) {
    return decodeFromJSON<std::shared_ptr<ChainStateSnapshotManager>>(stored);
}

TEST(ChainStateSnapshotManagerTest, SlotsAreAlwaysSixteen) {
    json many = json::array();
    for (int i = 0; i < 20; ++i) many.push_back(snapshot(i));
    auto cut = read({{"slots", many}});
    EXPECT_EQ(cut->slots().size(), 16u);
    EXPECT_EQ(cut->slots()[15]->name.get(), "S15");

    auto padded = read({{"slots", {snapshot(0), nullptr, snapshot(2)}}});
    EXPECT_EQ(padded->slots().size(), 16u);
    EXPECT_EQ(padded->cachedSlots(), padded->slots()) << "the render side holds the same objects";
    EXPECT_FALSE(padded->slots()[1]);
    EXPECT_EQ(padded->filledSlotIndices(), (std::vector<size_t>{0, 2}));

    EXPECT_EQ(read(json::object())->slots().size(), 16u);
}

TEST(ChainStateSnapshotManagerTest, MalformedSlotsOrSettingsRejectTheWholeManager) {
    struct Row {
        const char* what;
        json stored;
    };
    for (const Row& row : {
             Row{"slots not a list", {{"slots", 3}}},
             Row{"a slot that is no object", {{"slots", {7}}}},
             Row{"a snapshot without an id", {{"slots", {{{"name", "A"}}}}}},
             Row{"a snapshot with a broken parameter value",
                 {{"slots", {{{"id", snapshotID(1).uuidString()}, {"parameterStates", {{"k", "high"}}}}}}}},
             Row{"autosave not a bool", {{"autosaveEnabled", "yes"}}},
             Row{"active index not an integer", {{"activeSnapshotIndex", "one"}}},
         })
        EXPECT_THROW(read(row.stored), DecodingError) << row.what;

    // The optional settings fall back instead.
    auto lenient = read({{"fadeEasing", 4}, {"nextTrigger", "on"}, {"autoPlayer", 1}, {"fadeDuration", {1, 2}}});
    EXPECT_EQ(lenient->fadeEasing.get(), ChainStateSnapshotManager::FadeEasing::linear);
    EXPECT_FALSE(lenient->nextTrigger()->isOn());
    EXPECT_FLOAT_EQ(lenient->fadeDuration()->inputValue(), 0.0f);
}

TEST(ChainStateSnapshotManagerTest, FadeDurationAndEasing) {
    auto seconds = read({{"fadeDuration", 2.5}, {"fadeEasing", "easeIn"}});
    EXPECT_FLOAT_EQ(seconds->fadeDuration()->inputValue(), 0.5f);
    EXPECT_EQ(seconds->fadeDuration()->valueFormatter(seconds->fadeDuration()->inputValue()), "2.5s");
    EXPECT_EQ(seconds->fadeEasing.get(), ChainStateSnapshotManager::FadeEasing::linear);
    EXPECT_EQ(read({{"fadeEasing", "bounce"}})->fadeEasing.get(), ChainStateSnapshotManager::FadeEasing::bounce);
    EXPECT_FLOAT_EQ(read({{"fadeDuration", "long"}})->fadeDuration()->inputValue(), 0.0f);

    struct Row {
        float normalized;
        const char* text;
    };
    for (Row row : {Row{0.1f, "500ms"}, Row{0.0f, "Off"}, Row{1.0f, "5.0s"}, Row{0.3f, "1.5s"}})
        EXPECT_EQ(ChainStateSnapshotManager::fadeDurationText(row.normalized), row.text) << row.normalized;
}

TEST(ChainStateSnapshotManagerTest, StoredFormRoundTrips) {
    auto manager = read({{"slots", {snapshot(0), nullptr, snapshot(2)}},
                         {"activeSnapshotIndex", 2},
                         {"autosaveEnabled", true},
                         {"fadeEasing", "expoInOut"},
                         {"autoPlayer", {{"playback", "twoBars"}, {"multiplier", 32}}}});
    testing::waitForRenderWrites();
    EXPECT_EQ(manager->activeSnapshotID(), snapshotID(2));
    EXPECT_EQ(manager->autoPlayer()->playback(), AutoPlayer::Playback::twoBars);
    EXPECT_EQ(manager->autoPlayer()->delegate().get(), static_cast<AutoPlayDelegate*>(manager.get()));
    json written = encodeToJSON(*manager);
    ASSERT_EQ(written["slots"].size(), 16u);
    EXPECT_TRUE(written["slots"][1].is_null());
    EXPECT_EQ(written["slots"][2]["id"], snapshotID(2).uuidString());
    EXPECT_TRUE(written["fadeDuration"].is_object());
    EXPECT_EQ(encodeToJSON(*read(written)), written);

    auto inactive = ChainStateSnapshotManager::create();
    EXPECT_FALSE(encodeToJSON(*inactive).contains("activeSnapshotIndex"));
    for (int64_t outside : {40, -1, 16}) {
        inactive->activeSnapshotIndex = outside;
        EXPECT_EQ(inactive->activeSnapshotID(), std::nullopt) << outside;
    }
    inactive->activeSnapshotIndex = 3;
    EXPECT_EQ(inactive->activeSnapshotID(), std::nullopt) << "an empty slot";
}

TEST(ChainStateSnapshotManagerTest, ANewManagerStartsSettled) {
    auto manager = ChainStateSnapshotManager::create();
    EXPECT_EQ(manager->filledSlotIndices(), std::vector<size_t>{});
    EXPECT_FALSE(manager->autosaveEnabled.get());
    EXPECT_FALSE(manager->isActiveSnapshotEdited.get());
    EXPECT_EQ(manager->recentlySavedSnapshotID.get(), std::nullopt);
    EXPECT_EQ(manager->settlesAt.load(), 0.0);
    EXPECT_TRUE(manager->markedParameters.empty());
    EXPECT_EQ(manager->restoreGeneration, 0);
    EXPECT_EQ(manager->randomPicks.pickIndex, 0);
    EXPECT_FLOAT_EQ(manager->fadeDuration()->inputValue(), 0.0f);
    EXPECT_EQ(manager->fadeDuration()->valueFormatter(0.0f), "Off");
    for (const auto& trigger : {manager->nextTrigger(), manager->prevTrigger(), manager->randomTrigger()})
        EXPECT_FALSE(trigger->isOn());
    EXPECT_EQ(manager->autoPlayer()->delegate().get(), static_cast<AutoPlayDelegate*>(manager.get()));
}

struct MoveCase {
    const char* what;
    int moving;  // snapshot number; A = 0, B = 3, C = 7 sit in slots 0, 3, 7
    int target;
    std::vector<std::string> order;  // names in slots 0, 3, 7
    std::map<size_t, size_t> moves;
    int64_t activeAfter;  // the active snapshot was B, in slot 3
};

TEST(ChainStateSnapshotManagerTest, MovingASnapshotReordersTheFilledSlots) {
    for (const MoveCase& row : {
             MoveCase{"A onto C", 0, 7, {"S3", "S7", "S0"}, {{0, 7}, {3, 0}, {7, 3}}, 0},
             MoveCase{"C onto A", 7, 0, {"S7", "S0", "S3"}, {{7, 0}, {0, 3}, {3, 7}}, 7},
             MoveCase{"B onto C", 3, 7, {"S0", "S7", "S3"}, {{3, 7}, {7, 3}}, 7},
             MoveCase{"onto itself", 3, 3, {"S0", "S3", "S7"}, {}, 3},
             MoveCase{"an id in no slot", 5, 0, {"S0", "S3", "S7"}, {}, 3},
             MoveCase{"onto an id in no slot", 0, 5, {"S0", "S3", "S7"}, {}, 3},
         }) {
        std::vector<Slot> slots(16);
        for (int number : {0, 3, 7}) slots[static_cast<size_t>(number)] = snapshotObject(number);
        auto manager = ChainStateSnapshotManager::create();
        manager->setSlots(slots);
        manager->activeSnapshotIndex = 3;

        EXPECT_EQ(manager->moveSnapshot(snapshotID(row.moving), snapshotID(row.target)), row.moves) << row.what;
        const auto& moved = manager->slots();
        EXPECT_EQ((std::vector<std::string>{moved[0]->name.get(), moved[3]->name.get(), moved[7]->name.get()}),
                  row.order)
            << row.what;
        EXPECT_EQ(manager->activeSnapshotIndex.get(), row.activeAfter) << row.what;
        testing::waitForRenderWrites();
        EXPECT_EQ(manager->cachedSlots(), manager->slots()) << row.what;
        EXPECT_EQ(manager->filledSlotIndices(), (std::vector<size_t>{0, 3, 7})) << row.what;
    }

    // Without an active snapshot none becomes active.
    auto manager = ChainStateSnapshotManager::create();
    manager->setSlots({snapshotObject(1), snapshotObject(2)});
    EXPECT_EQ(manager->moveSnapshot(snapshotID(1), snapshotID(2)), (std::map<size_t, size_t>{{0, 1}, {1, 0}}));
    EXPECT_EQ(manager->activeSnapshotIndex.get(), std::nullopt);
    testing::settle();
}

TEST(ChainStateSnapshotManagerTest, RemappingKeysRewritesTheSharedSnapshotsInPlace) {
    auto snapshot = ChainStateSnapshot::create({}, {{"OLD", 0.5f}}, {{"OLD.visible", true}}, {{"OLD.mode", "2"}});
    auto manager = ChainStateSnapshotManager::create();
    manager->setSlots({nullptr, snapshot});
    testing::waitForRenderWrites();

    manager->remapSnapshotKeys({{"OLD", "NEW"}});
    EXPECT_EQ(manager->slots()[1], snapshot);
    EXPECT_EQ(snapshot->parameterStates, (ChainStateSnapshot::ParameterStates{{"NEW", 0.5f}}));
    EXPECT_EQ(snapshot->toggleStates, (ChainStateSnapshot::ToggleStates{{"NEW.visible", true}}));
    EXPECT_EQ(snapshot->choiceStates, (ChainStateSnapshot::ChoiceStates{{"NEW.mode", "2"}}));
    testing::waitForRenderWrites();
    EXPECT_EQ(manager->cachedSlots(), manager->slots());
    testing::settle();
}

TEST(ChainStateSnapshotManagerTest, StepsThroughFilledSlotsOnceAChainRanIt) {
    std::vector<Slot> slots(16);
    for (int index : {1, 3, 9}) slots[static_cast<size_t>(index)] = snapshotObject(index);
    auto chain = Chain::create();
    auto manager = chain->stateSnapshotManager.get();
    manager->setSlots(slots);
    testing::waitForRenderWrites();

    manager->nextSnapshot();  // no chain has run it yet
    MainQueue::drain();
    EXPECT_EQ(manager->activeSnapshotIndex.get(), std::nullopt);

    testing::runFrame([&] { chain->updateParameters(nullptr); });
    manager->nextSnapshot();
    MainQueue::drain();
    EXPECT_EQ(manager->activeSnapshotIndex.get(), 1);
    manager->activeSnapshotIndex = 3;
    for (int expected : {9, 1}) {
        manager->autoPlayNext();
        MainQueue::drain();
        EXPECT_EQ(manager->activeSnapshotIndex.get(), expected);
    }
    manager->autoPlayReset();
    MainQueue::drain();
    EXPECT_EQ(manager->activeSnapshotIndex.get(), 1);

    // The main thread steps through the slots it just set, before the render side has them.
    std::vector<Slot> moved(16);
    moved[5] = snapshotObject(5);
    manager->setSlots(moved);
    manager->nextSnapshot();
    MainQueue::drain();
    EXPECT_EQ(manager->activeSnapshotIndex.get(), 5);
    testing::settle();
}

}  // namespace
}  // namespace quillora
