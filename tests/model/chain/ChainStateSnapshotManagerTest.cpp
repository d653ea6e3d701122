#include "model/chain/ChainStateSnapshotManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/modulation/SnapshotAccessors.h"
#include "model/modulation/SnapshotDiscreteProviding.h"
#include "model/parameters/Metal3DIndexEntries.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/ISFMixer.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/SnapshotEditMark.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/support/LogCapture.h"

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

TEST(ChainStateSnapshotManagerTest, AMalformedSlotIsAnEmptySlotBesideItsNeighbours) {
    struct Row {
        const char* what;
        json bad;
    };
    for (const Row& row : {
             Row{"a slot that is no object", 7},
             Row{"a snapshot without an id", {{"name", "A"}}},
             Row{"a snapshot with an id that is no UUID", {{"id", "one"}}},
         }) {
        testing::LogCapture log;
        auto manager = read({{"slots", {snapshot(0), row.bad, snapshot(2)}}});
        ASSERT_EQ(manager->slots().size(), 16u) << row.what;
        EXPECT_EQ(manager->filledSlotIndices(), (std::vector<size_t>{0, 2})) << row.what;
        EXPECT_EQ(manager->slots()[2]->id, snapshotID(2)) << row.what << ": the neighbours keep their places";
        EXPECT_EQ(log.linesStartingWith("[STORED] dropped an unreadable element").size(), 1u) << row.what;
    }

    // A broken value inside a snapshot leaves out that value, not the snapshot.
    auto inner = read({{"slots",
                        {{{"id", snapshotID(1).uuidString()}, {"parameterStates", {{"k", "high"}, {"j", 0.5}}}}}}});
    ASSERT_TRUE(inner->slots()[0]);
    EXPECT_EQ(inner->slots()[0]->parameterStates, (ChainStateSnapshot::ParameterStates{{"j", 0.5f}}));

    // Settings of the wrong kind fall back to their defaults; the slots are kept.
    struct Setting {
        const char* what;
        json stored;
    };
    for (const Setting& row : {
             Setting{"slots not a list", {{"slots", 3}}},
             Setting{"autosave not a bool", {{"autosaveEnabled", "yes"}, {"slots", {snapshot(0)}}}},
             Setting{"active index not an integer", {{"activeSnapshotIndex", "one"}, {"slots", {snapshot(0)}}}},
             Setting{"active index naming no slot", {{"activeSnapshotIndex", 16}, {"slots", {snapshot(0)}}}},
             Setting{"active index far outside", {{"activeSnapshotIndex", INT64_MIN}, {"slots", {snapshot(0)}}}},
         }) {
        std::shared_ptr<ChainStateSnapshotManager> manager;
        ASSERT_NO_THROW(manager = read(row.stored)) << row.what;
        EXPECT_EQ(manager->slots().size(), 16u) << row.what;
        EXPECT_FALSE(manager->autosaveEnabled.get()) << row.what;
        EXPECT_EQ(manager->activeSnapshotIndex.get(), std::nullopt) << row.what;
        const size_t filled = row.stored["slots"].is_array() ? 1u : 0u;
        EXPECT_EQ(manager->filledSlotIndices().size(), filled) << row.what;
    }

    // The optional settings fall back as well.
    auto lenient = read({{"fadeEasing", 4}, {"nextTrigger", "on"}, {"autoPlayer", 1}, {"fadeDuration", {1, 2}}});
    EXPECT_EQ(lenient->fadeEasing.get(), ChainStateSnapshotManager::FadeEasing::linear);
    EXPECT_FALSE(lenient->nextTrigger()->isOn());
    EXPECT_FLOAT_EQ(lenient->fadeDuration()->inputValue(), 0.0f);

    // A stored form that is no object at all is no snapshot bank.
    for (const json& wrong : {json(3), json::array({snapshot(0)}), json("slots")})
        EXPECT_THROW(read(wrong), DecodingError) << wrong;
    testing::settle();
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

TEST(ChainStateSnapshotManagerTest, ARandomPickWithNoSlotActiveCanChooseEveryFilledSlot) {
    std::vector<Slot> slots(16);
    for (int index : {2, 7, 11}) slots[static_cast<size_t>(index)] = snapshotObject(index);
    auto chain = Chain::create();
    auto manager = chain->stateSnapshotManager.get();
    manager->setSlots(slots);
    testing::waitForRenderWrites();
    testing::runFrame([&] { chain->updateParameters(nullptr); });
    std::set<int64_t> picked;
    for (int round = 0; round < 60; ++round) {
        manager->activeSnapshotIndex = std::nullopt;
        manager->randomSnapshot();
        MainQueue::drain();
        if (auto active = manager->activeSnapshotIndex.get()) picked.insert(*active);
    }
    EXPECT_EQ(picked, (std::set<int64_t>{2, 7, 11}));

    std::vector<Slot> one(16);
    one[4] = snapshotObject(4);
    manager->setSlots(one);
    manager->activeSnapshotIndex = std::nullopt;
    manager->randomSnapshot();
    MainQueue::drain();
    EXPECT_EQ(manager->activeSnapshotIndex.get(), 4) << "the one filled slot is every filled slot";
    testing::settle();
}

// MARK: the engine

// A shader slot's renderer: a fixed list of parameters.
class FakeShader : public RendererPayload, public RendererIndexSource {
public:
    explicit FakeShader(std::vector<std::shared_ptr<Parameter>> parameters) : parameters_(std::move(parameters)) {}
    std::optional<UUID> id() const override { return identifier_; }
    std::string name() const override { return "Fake"; }
    void encode(Encoder&) const override {}
    std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const override { return parameters_; }

private:
    UUID identifier_ = UUID::random();
    std::vector<std::shared_ptr<Parameter>> parameters_;
};

// A 3-D scene slot drawing one point cloud with a point-tracking overlay, switched by `overlayOn`.
class FakeScene : public RendererPayload, public RendererIndexSource, public SnapshotDiscreteProviding {
public:
    FakeScene() {
        for (auto* value : {&tracking.threshold, &tracking.motion, &tracking.count, &tracking.merge, &tracking.scale,
                            &tracking.opacity})
            *value = FloatValue::create(0.2f);
    }
    std::optional<UUID> id() const override { return identifier_; }
    std::string name() const override { return "Scene"; }
    void encode(Encoder&) const override {}
    VideoEffectIndexEntries::Renderer indexRenderer() const override {
        Metal3DIndexEntries::Renderer renderer;
        Metal3DIndexEntries::Node node;
        PointCloudIndexEntries::Particles particles;
        particles.pointTracking = tracking;
        node.renderItem = particles;
        renderer.renderItems.push_back(node);
        return renderer;
    }
    std::vector<SnapshotToggle> snapshotToggles() const override {
        return {SnapshotAccessors::boolValueToggle(overlayKey(), overlayOn)};
    }
    std::string overlayKey() const { return SnapshotAccessors::prefixedKey(tracking.threshold->id(), "pointTracking"); }

    PointCloudIndexEntries::TrackingSettings tracking;
    std::shared_ptr<BoolValue> overlayOn = BoolValue::create(true);

private:
    UUID identifier_ = UUID::random();
};

struct ShaderChain {
    std::shared_ptr<FloatValue> amount = FloatValue::create(0.5f);
    std::shared_ptr<Parameter> amountParameter = Parameter::create("amount", ParameterType::float_, amount);
    std::shared_ptr<Parameter> invert = Parameter::makeBool("invert", false);
    std::shared_ptr<Parameter> tint = Parameter::makeColor("tint", {1, 0, 0, 1});
    std::shared_ptr<VideoEffect> slot = VideoEffect::createEffect(ISFRenderWrapper::payload(
        ISFRenderWrapper::Kind::isf, std::make_shared<FakeShader>(std::vector{amountParameter, invert, tint})));
    std::shared_ptr<Chain> chain = Chain::createWithEffects({slot});
    std::shared_ptr<ChainStateSnapshotManager> manager = chain->stateSnapshotManager.get();

    ShaderChain() { testing::settle(); }
    BoolValue& invertValue() const { return *invert->value.get<BoolValue>(); }
    ColorValue& tintValue() const { return *tint->value.get<ColorValue>(); }
    void setFadeSeconds(float seconds) const { manager->fadeDuration()->setInputValue(seconds / 5.0f); }
    void tick(double now) const {
        RenderClock::setFixedTimeForTesting(now);
        testing::waitForRenderWrites();
        testing::runFrame([this] { chain->updateParameters(nullptr); });
        testing::settle();
    }
};

// Releases the pinned render clock after each test.
class ChainSnapshotEngineTest : public ::testing::Test {
protected:
    void SetUp() override { RenderClock::setFixedTimeForTesting(100); }
    void TearDown() override {
        testing::settle();
        RenderClock::setFixedTimeForTesting(-1);
    }
};

TEST_F(ChainSnapshotEngineTest, ApplyingAtOnceWritesOnlyWhatDiffers) {
    ShaderChain fixture;
    fixture.manager->captureSnapshot(3, *fixture.chain);
    auto snapshot = fixture.manager->slots()[3];
    ASSERT_TRUE(snapshot);
    EffectState& state = snapshot->effectStates.at(fixture.slot->id.uuidString());
    ASSERT_EQ(state.parameters.size(), 3u);
    float hue = fixture.tintValue().h()->displayedValue();
    float saturation = fixture.tintValue().s()->displayedValue();

    state.parameters[0].value = EffectParameterState::Value::Float{0.5000005f};
    state.parameters[1].value = EffectParameterState::Value::Bool{true};
    state.parameters[2].value = EffectParameterState::Value::Color{0.5f, saturation, 1};
    fixture.manager->activeSnapshotIndex = std::nullopt;
    fixture.manager->recallSnapshot(snapshot, *fixture.chain);
    testing::settle();
    EXPECT_EQ(fixture.amount->inputValue(), 0.5f) << "within the write tolerance nothing is written";
    EXPECT_TRUE(fixture.invertValue().isOn());
    EXPECT_FLOAT_EQ(fixture.tintValue().h()->inputValue(), 0.5f);
    EXPECT_NE(hue, 0.5f);
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), 3) << "the slot holding the snapshot becomes active";
    EXPECT_FALSE(fixture.manager->activeFade()) << "no fade state without a duration";

    state.parameters[0].value = EffectParameterState::Value::Float{0.501f};
    fixture.manager->recallSnapshot(snapshot, *fixture.chain);
    testing::settle();
    EXPECT_FLOAT_EQ(fixture.amount->inputValue(), 0.501f);
}

TEST_F(ChainSnapshotEngineTest, ATimedFadeInterpolatesFloatsAndSwitchesBoolsAtTheEnd) {
    ShaderChain fixture;
    fixture.amount->setInputValue(0.0f);
    fixture.manager->captureSnapshot(0, *fixture.chain);
    auto snapshot = fixture.manager->slots()[0];
    auto& parameters = snapshot->effectStates.at(fixture.slot->id.uuidString()).parameters;
    parameters[0].value = EffectParameterState::Value::Float{1.0f};
    parameters[1].value = EffectParameterState::Value::Bool{true};
    fixture.setFadeSeconds(2);
    testing::settle();

    fixture.manager->recallSnapshot(snapshot, *fixture.chain);
    testing::settle();
    ASSERT_TRUE(fixture.manager->activeFade());
    EXPECT_DOUBLE_EQ(fixture.manager->settlesAt.load(), 102.15);
    fixture.tick(101);
    EXPECT_FLOAT_EQ(fixture.amount->inputValue(), 0.5f);
    EXPECT_FALSE(fixture.invertValue().isOn()) << "switched only when the fade has run";
    fixture.tick(102);
    EXPECT_FLOAT_EQ(fixture.amount->inputValue(), 1.0f);
    EXPECT_TRUE(fixture.invertValue().isOn());
    EXPECT_FALSE(fixture.manager->activeFade());
}

TEST_F(ChainSnapshotEngineTest, AFadeLooksUpItsStoredParametersByNameWithoutRebuildingPerFrame) {
    // Two slots of many parameters, one stored twice under one name (the first counts).
    std::vector<std::shared_ptr<FloatValue>> values;
    std::vector<std::shared_ptr<VideoEffect>> slots;
    for (int s = 0; s < 2; ++s) {
        std::vector<std::shared_ptr<Parameter>> parameters;
        for (int p = 0; p < 100; ++p) {
            values.push_back(FloatValue::create(0.0f));
            parameters.push_back(Parameter::create("p" + std::to_string(p), ParameterType::float_, values.back()));
        }
        slots.push_back(VideoEffect::createEffect(
            ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, std::make_shared<FakeShader>(parameters))));
    }
    auto chain = Chain::createWithEffects(slots);
    auto manager = chain->stateSnapshotManager.get();
    testing::settle();
    manager->captureSnapshot(0, *chain);
    auto snapshot = manager->slots()[0];
    for (const auto& slot : slots) {
        auto& stored = snapshot->effectStates.at(slot->id.uuidString()).parameters;
        for (auto& parameter : stored) parameter.value = EffectParameterState::Value::Float{1.0f};
        stored.push_back(stored.front());
        stored.back().value = EffectParameterState::Value::Float{0.0f};
    }
    manager->fadeDuration()->setInputValue(2 / 5.0f);
    testing::settle();

    const int64_t beforeRecall = ChainStateSnapshotManager::fadeNameTableBuilds();
    manager->recallSnapshot(snapshot, *chain);
    testing::settle();
    ASSERT_TRUE(manager->activeFade());
    const int64_t atBegin = ChainStateSnapshotManager::fadeNameTableBuilds();
    EXPECT_LE(atBegin - beforeRecall, 4) << "two tables per slot at most when the fade begins";
    auto tick = [&](double now) {
        RenderClock::setFixedTimeForTesting(now);
        testing::waitForRenderWrites();
        testing::runFrame([&] { chain->updateParameters(nullptr); });
        testing::settle();
    };
    for (double now : {100.5, 101.0, 101.5}) tick(now);
    EXPECT_EQ(ChainStateSnapshotManager::fadeNameTableBuilds(), atBegin) << "frames of the fade build no tables";
    for (const auto& value : values) EXPECT_FLOAT_EQ(value->inputValue(), 0.75f);
    tick(102);
    for (const auto& value : values) EXPECT_FLOAT_EQ(value->inputValue(), 1.0f);
    EXPECT_FALSE(manager->activeFade());
}

TEST_F(ChainSnapshotEngineTest, ASlotsMixIsCapturedAppliedAndFaded) {
    using BlendMode = ISFMixer::BlendMode;
    ShaderChain fixture;
    ISFMixer& mixer = *fixture.slot->mixer();
    FloatValue& dryWet = *mixer.dryWet();
    auto changeMix = [&](float amount) {
        dryWet.setInputValue(amount);
        mixer.setBlackOut(false);
        mixer.blendMode = BlendMode::screen;
        mixer.refreshActiveBlendMode();
        testing::settle();
    };
    dryWet.setInputValue(0.2f);
    testing::settle();
    fixture.manager->captureSnapshot(0, *fixture.chain);
    auto snapshot = fixture.manager->slots()[0];
    const EffectState& state = snapshot->effectStates.at(fixture.slot->id.uuidString());
    EXPECT_FLOAT_EQ(state.mix, 0.2f);
    EXPECT_EQ(state.blendMode, "mix");
    EXPECT_EQ(state.blendBlackOut, true);

    changeMix(0.9f);
    auto comparison = ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain);
    EXPECT_TRUE(comparison.edited);
    ASSERT_EQ(comparison.marks.size(), 1u);
    EXPECT_EQ(comparison.marks[0].first.get(), &dryWet);
    EXPECT_FLOAT_EQ(comparison.marks[0].second, 0.2f);

    fixture.manager->recallSnapshot(snapshot, *fixture.chain);
    testing::settle();
    EXPECT_FLOAT_EQ(dryWet.inputValue(), 0.2f);
    EXPECT_EQ(mixer.blendMode.get(), BlendMode::mix);
    EXPECT_TRUE(mixer.blackOut()->isOn());
    EXPECT_EQ(mixer.activeBlendMode(), BlendMode::mixBO);
    EXPECT_FALSE(ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain).edited);

    // Timed: the blend applies at the start, the mix moves with the fade.
    changeMix(1.0f);
    fixture.setFadeSeconds(2);
    testing::settle();
    fixture.manager->recallSnapshot(snapshot, *fixture.chain);
    testing::settle();
    EXPECT_EQ(mixer.blendMode.get(), BlendMode::mix);
    EXPECT_TRUE(mixer.blackOut()->isOn());
    EXPECT_FLOAT_EQ(dryWet.inputValue(), 1.0f);
    fixture.tick(101);
    EXPECT_FLOAT_EQ(dryWet.inputValue(), 0.6f);
    fixture.tick(102);
    EXPECT_FLOAT_EQ(dryWet.inputValue(), 0.2f);
    EXPECT_FALSE(fixture.manager->activeFade());

    // A black-out stored without a blend mode stays as it is.
    EffectState blackOutOnly = state;
    blackOutOnly.blendMode = std::nullopt;
    blackOutOnly.blendBlackOut = false;
    ChainStateSnapshotManager::applyDiscreteState(blackOutOnly, *fixture.slot);
    EXPECT_TRUE(mixer.blackOut()->isOn());
}

TEST_F(ChainSnapshotEngineTest, AnOverlayTurnedOffHoldsItsSectionAndFadesItsOpacity) {
    auto scene = std::make_shared<FakeScene>();
    auto slot = VideoEffect::createEffect(ISFRenderWrapper::payload(ISFRenderWrapper::Kind::scn3d, scene));
    auto chain = Chain::createWithEffects({slot});
    auto manager = chain->stateSnapshotManager.get();
    testing::settle();
    ASSERT_EQ(chain->snapshotFadeSwitches().size(), 1u);
    ASSERT_EQ(chain->snapshotHeldSections().size(), 1u);
    EXPECT_EQ(chain->snapshotHeldSections()[0].parameters.size(), 5u);

    manager->captureSnapshot(0, *chain);
    auto off = manager->slots()[0];
    off->toggleStates[scene->overlayKey()] = false;
    off->parameterStates[scene->tracking.threshold->id().uuidString()] = 0.9f;
    off->parameterStates[scene->tracking.opacity->id().uuidString()] = 0.6f;
    scene->tracking.opacity->setInputValue(0.8f);
    manager->fadeDuration()->setInputValue(0.4f);
    testing::settle();

    testing::LogCapture log;
    manager->recallSnapshot(off, *chain);
    EXPECT_EQ(log.linesStartingWith("[SNAP3D-DEBUG-HOLD]"),
              std::vector<std::string>{"[SNAP3D-DEBUG-HOLD] key=" + scene->overlayKey() + " off: hold params=5"});
    EXPECT_EQ(log.linesStartingWith("[SNAP3D-DEBUG-PICKERS]"),
              std::vector<std::string>{"[SNAP3D-DEBUG-PICKERS] switchesOn=0 atStart=[] atEnd=0"});
    ShaderChain{}.tick(101);  // a frame elsewhere does not move this chain's fade
    testing::runFrame([&] { chain->updateParameters(nullptr); });
    testing::settle();
    EXPECT_FLOAT_EQ(scene->tracking.threshold->inputValue(), 0.2f) << "held";
    EXPECT_FLOAT_EQ(scene->tracking.opacity->inputValue(), 0.4f) << "half way to 0";
    EXPECT_TRUE(scene->overlayOn->isOn()) << "switched off at the end";

    RenderClock::setFixedTimeForTesting(102);
    testing::runFrame([&] { chain->updateParameters(nullptr); });
    testing::settle();
    EXPECT_FALSE(scene->overlayOn->isOn());
    EXPECT_FLOAT_EQ(scene->tracking.threshold->inputValue(), 0.9f);
    EXPECT_FLOAT_EQ(scene->tracking.opacity->inputValue(), 0.6f) << "back to the stored look";
}

TEST_F(ChainSnapshotEngineTest, ARecallDuringAFadeDropsTheEndActionsOfTheFirst) {
    auto scene = std::make_shared<FakeScene>();
    auto chain = Chain::createWithEffects(
        {VideoEffect::createEffect(ISFRenderWrapper::payload(ISFRenderWrapper::Kind::scn3d, scene))});
    auto manager = chain->stateSnapshotManager.get();
    testing::settle();
    auto off = ChainStateSnapshot::create({}, {}, {{scene->overlayKey(), false}});
    auto other = ChainStateSnapshot::create();
    manager->fadeDuration()->setInputValue(0.4f);
    testing::settle();

    manager->recallSnapshot(off, *chain);
    RenderClock::setFixedTimeForTesting(101);
    testing::settle();
    testing::runFrame([&] { chain->updateParameters(nullptr); });
    manager->recallSnapshot(other, *chain);
    RenderClock::setFixedTimeForTesting(110);
    testing::settle();
    testing::runFrame([&] { chain->updateParameters(nullptr); });
    testing::settle();
    EXPECT_TRUE(scene->overlayOn->isOn());
    EXPECT_EQ(manager->restoreGeneration, 2);
    EXPECT_EQ(manager->activeSnapshotIndex.get(), std::nullopt) << "snapshots in no slot leave the index";
}

TEST_F(ChainSnapshotEngineTest, CaptureMakesAnActiveUnnamedSnapshot) {
    ShaderChain fixture;
    for (int64_t outside : {16, -1}) fixture.manager->captureSnapshot(outside, *fixture.chain);
    EXPECT_TRUE(fixture.manager->filledSlotIndices().empty());

    fixture.manager->captureSnapshot(5, *fixture.chain);
    auto snapshot = fixture.manager->slots()[5];
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->name.get(), "");
    EXPECT_TRUE(snapshot->trigger()->isMomentary);
    EXPECT_FALSE(snapshot->trigger()->isOn());
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), 5);
    EXPECT_DOUBLE_EQ(fixture.manager->settlesAt.load(), 100.15);
    testing::settle();
    EXPECT_EQ(fixture.manager->cachedSlots()[5], snapshot);
    EXPECT_EQ(fixture.manager->chips().size(), 1u);
    EXPECT_EQ(fixture.manager->chips()[0].ordinal, 6);
}

TEST_F(ChainSnapshotEngineTest, EditTrackingToleratesSmallDifferencesAndIgnoresMappedValues) {
    ShaderChain fixture;
    fixture.amount->setInputValue(0.3f);
    testing::settle();
    fixture.manager->captureSnapshot(0, *fixture.chain);
    auto snapshot = fixture.manager->slots()[0];
    struct Row {
        float value;
        bool edited;
    };
    for (Row row : {Row{0.30005f, false}, Row{0.3002f, true}}) {
        fixture.amount->setInputValue(row.value);
        auto result = ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain);
        EXPECT_EQ(result.edited, row.edited) << row.value;
        EXPECT_EQ(result.marks.size(), row.edited ? 1u : 0u) << row.value;
    }
    EXPECT_TRUE(EffectParameterState::Value::approximatelyEqual(100.0f, 100.009f));

    fixture.amount->setMap(ParameterSourceData(ParameterSource::fader, 0));
    EXPECT_FALSE(ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain).edited) << "mapped";
    fixture.amount->setMap(std::nullopt);
    fixture.amount->setInputValue(0.3f);

    // A slot added after the capture is an edit; a removed one is not.
    auto added = VideoEffect::createEffect(ISFRenderWrapper());
    fixture.chain->videoEffects = Chain::EffectList{fixture.slot, added};
    EXPECT_TRUE(ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain).edited);
    fixture.chain->videoEffects = Chain::EffectList{};
    EXPECT_FALSE(ChainStateSnapshotManager::compareSnapshot(*snapshot, *fixture.chain).edited);
}

TEST_F(ChainSnapshotEngineTest, AutosaveSkipsWhileSettlingOrUneditedAndMarksASave) {
    ShaderChain fixture;
    std::vector<std::function<void()>> delayed;
    fixture.manager->scheduleOnMainQueue = [&delayed](double seconds, std::function<void()> work) {
        EXPECT_DOUBLE_EQ(seconds, 1.2);
        delayed.push_back(std::move(work));
    };
    fixture.manager->captureSnapshot(2, *fixture.chain);
    fixture.manager->captureSnapshot(4, *fixture.chain);
    fixture.manager->activeSnapshotIndex = 2;
    fixture.manager->autosaveEnabled = true;
    testing::LogCapture log;

    fixture.manager->recallSnapshot(fixture.manager->slots()[4], *fixture.chain);
    EXPECT_EQ(log.linesStartingWith("[SNAPSAVE"),
              std::vector<std::string>{"[SNAPSAVE-DEBUG-SKIP] slot=3 reason=fade-in-flight"});

    RenderClock::setFixedTimeForTesting(105);
    fixture.manager->recallSnapshot(fixture.manager->slots()[2], *fixture.chain);
    fixture.manager->recallSnapshot(fixture.manager->slots()[2], *fixture.chain);  // the active one again
    RenderClock::setFixedTimeForTesting(110);
    fixture.manager->recallSnapshot(fixture.manager->slots()[4], *fixture.chain);
    EXPECT_EQ(log.lines().back(), "[SNAPSAVE-DEBUG-SKIP] slot=3 reason=unedited");
    EXPECT_EQ(fixture.manager->recentlySavedSnapshotID.get(), std::nullopt);

    RenderClock::setFixedTimeForTesting(120);
    fixture.amount->setInputValue(0.9f);
    auto fourth = fixture.manager->slots()[4];
    fixture.manager->recallSnapshot(fixture.manager->slots()[2], *fixture.chain);
    EXPECT_EQ(log.linesStartingWith("[SNAPSAVE-DEBUG-WRITE]"),
              std::vector<std::string>{"[SNAPSAVE-DEBUG-WRITE] slot=5"});
    EXPECT_EQ(fourth->effectStates.at(fixture.slot->id.uuidString()).parameters[0].value,
              EffectParameterState::Value(EffectParameterState::Value::Float{0.9f}));
    fixture.manager->isActiveSnapshotEdited = true;
    EXPECT_EQ(fixture.manager->chipMark(), std::pair(fourth->id, SlotBankChipMark::saved)) << "even while edited";
    ASSERT_EQ(delayed.size(), 1u);
    delayed[0]();
    EXPECT_EQ(fixture.manager->recentlySavedSnapshotID.get(), std::nullopt);
    EXPECT_EQ(fixture.manager->chipMark(),
              std::pair(fixture.manager->slots()[2]->id, SlotBankChipMark::edited));
}

TEST_F(ChainSnapshotEngineTest, SlotTriggersAndBankTriggersRecallThroughTheFrame) {
    ShaderChain fixture;
    for (int64_t index : {3, 5, 7}) fixture.manager->captureSnapshot(index, *fixture.chain);
    fixture.manager->activeSnapshotIndex = std::nullopt;
    testing::settle();

    fixture.manager->slots()[3]->trigger()->setIsOn(true);
    fixture.manager->slots()[5]->trigger()->setIsOn(true);
    fixture.tick(100);
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), 5) << "the later slot wins";
    fixture.tick(100);
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), 5) << "a trigger held on fires once";

    fixture.manager->slots()[3]->trigger()->setIsOn(false);
    fixture.tick(100);
    fixture.manager->slots()[3]->trigger()->setIsOn(true);
    fixture.manager->prevTrigger()->setIsOn(true);
    fixture.tick(100);
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), 3) << "previous from 5 wins over slot 3's trigger";
}

TEST_F(ChainSnapshotEngineTest, SteppingWrapsThroughTheFilledSlots) {
    ShaderChain fixture;
    for (int64_t index : {1, 3, 9}) fixture.manager->captureSnapshot(index, *fixture.chain);
    fixture.tick(100);
    auto step = [&fixture](void (ChainStateSnapshotManager::*operation)(), std::optional<int64_t> from) {
        fixture.manager->activeSnapshotIndex = from;
        (fixture.manager.get()->*operation)();
        MainQueue::drain();
        return fixture.manager->activeSnapshotIndex.get();
    };
    using M = ChainStateSnapshotManager;
    EXPECT_EQ(step(&M::nextSnapshot, 3), 9);
    EXPECT_EQ(step(&M::nextSnapshot, 9), 1);
    EXPECT_EQ(step(&M::previousSnapshot, 1), 9);
    EXPECT_EQ(step(&M::nextSnapshot, std::nullopt), 1);
    EXPECT_EQ(step(&M::previousSnapshot, std::nullopt), 9);
    EXPECT_EQ(step(&M::selectPrevious, 9), 3);
    for (int i = 0; i < 5; ++i) EXPECT_NE(step(&M::randomSnapshot, 3), 3);

    fixture.manager->clearSlot(1);
    fixture.manager->clearSlot(9);
    EXPECT_EQ(step(&M::randomSnapshot, 3), 3) << "one filled slot: random does nothing";
    EXPECT_EQ(step(&M::nextSnapshot, 3), 3) << "next recalls it again";
    fixture.manager->clearSlot(3);
    fixture.manager->clearSlot(16);
    EXPECT_EQ(fixture.manager->activeSnapshotIndex.get(), std::nullopt);
}

TEST_F(ChainSnapshotEngineTest, TheSlotBankFace) {
    auto manager = ChainStateSnapshotManager::create();
    EXPECT_EQ(manager->labels(), (SlotBankLabels{"Snapshot", "Parameter Snapshot", "Restore", "arrow.counterclockwise"}));
    EXPECT_EQ(manager->easingOptions(), (std::vector<SlotEasing>{SlotEasing::linear, SlotEasing::easeInOut,
                                                                 SlotEasing::cubicInOut, SlotEasing::expoInOut,
                                                                 SlotEasing::bounce}));
    manager->setEasing(SlotEasing::bounce);
    manager->setEasing(SlotEasing::easeIn);
    EXPECT_EQ(manager->fadeEasing.get(), ChainStateSnapshotManager::FadeEasing::bounce);
    EXPECT_EQ(manager->effectiveEasing(), SlotEasing::bounce);
    EXPECT_EQ(manager->chipMark(), std::nullopt);
}

TEST_F(ChainSnapshotEngineTest, EditMarksFollowTheLatestList) {
    auto a = FloatValue::create(0);
    auto b = FloatValue::create(0);
    auto manager = ChainStateSnapshotManager::create();
    manager->setMarkedParameters({{a, 0.25f}, {b, 0.5f}});
    EXPECT_EQ(a->snapshotEditMark().savedValue.get(), 0.25f);
    manager->setMarkedParameters({{b, 0.75f}});
    EXPECT_EQ(a->snapshotEditMark().savedValue.get(), std::nullopt);
    EXPECT_EQ(b->snapshotEditMark().savedValue.get(), 0.75f);
    manager->settleAfterRecall(0);
    EXPECT_EQ(b->snapshotEditMark().savedValue.get(), std::nullopt);
    EXPECT_TRUE(manager->markedParameters.empty());
}

}  // namespace
}  // namespace quillora
