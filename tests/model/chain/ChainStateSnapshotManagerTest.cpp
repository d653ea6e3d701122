#include "model/chain/ChainStateSnapshotManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using nlohmann::json;

json snapshot(int number) {
    return {{"id", UUID::initNameBased(UUID(), "snapshot" + std::to_string(number)).uuidString()},
            {"name", "S" + std::to_string(number)}};
}

std::shared_ptr<ChainStateSnapshotManager> read(const json& stored) {
    return decodeFromJSON<std::shared_ptr<ChainStateSnapshotManager>>(stored);
}

TEST(ChainStateSnapshotManagerTest, SlotsAreAlwaysSixteen) {
    json many = json::array();
    for (int i = 0; i < 20; ++i) many.push_back(snapshot(i));
    auto cut = read({{"slots", many}});
    EXPECT_EQ(cut->slots().size(), 16u);
    EXPECT_EQ(cut->slots()[15]->json()["name"], "S15");

    auto padded = read({{"slots", {snapshot(0), nullptr, snapshot(2)}}});
    EXPECT_EQ(padded->slots().size(), 16u);
    EXPECT_EQ(padded->cachedSlots().size(), 16u);
    EXPECT_FALSE(padded->slots()[1]);
    EXPECT_EQ(padded->filledSlotIndices(), (std::vector<size_t>{0, 2}));

    EXPECT_EQ(read(json::object())->slots().size(), 16u);
    EXPECT_THROW(read({{"slots", 3}}), DecodingError);
    EXPECT_THROW(read({{"slots", {7}}}), DecodingError);
    EXPECT_THROW(read({{"autosaveEnabled", "yes"}}), DecodingError);
    EXPECT_THROW(read({{"activeSnapshotIndex", "one"}}), DecodingError);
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
    EXPECT_EQ(manager->activeSnapshotID(), UUID::initNameBased(UUID(), "snapshot2"));
    EXPECT_EQ(manager->autoPlayer()->playback(), AutoPlayer::Playback::twoBars);
    EXPECT_EQ(manager->autoPlayer()->delegate().get(), static_cast<AutoPlayDelegate*>(manager.get()));
    json written = encodeToJSON(*manager);
    EXPECT_EQ(written["slots"].size(), 16u);
    EXPECT_TRUE(written["fadeDuration"].is_object());
    EXPECT_EQ(encodeToJSON(*read(written)), written);

    auto inactive = ChainStateSnapshotManager::create();
    EXPECT_FALSE(encodeToJSON(*inactive).contains("activeSnapshotIndex"));
    inactive->activeSnapshotIndex = 40;
    EXPECT_EQ(inactive->activeSnapshotID(), std::nullopt);
}

TEST(ChainStateSnapshotManagerTest, StepsThroughFilledSlotsOnceAChainRanIt) {
    std::vector<std::optional<OpaqueStoredForm>> slots(16);
    for (int index : {1, 3, 9}) slots[index] = OpaqueStoredForm(snapshot(index));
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
    testing::settle();
}

}  // namespace
}  // namespace quillora
