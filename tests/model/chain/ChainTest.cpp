#include "model/chain/Chain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/ChainFrozenState.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/chain/ChainThumbnailManager.h"
#include "model/chain/LegacyWorldSeed.h"
#include "model/chain/VisitedChains.h"
#include "model/global/AnalyticsClient.h"
#include "model/global/AnalyticsManager.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/ISFMixer.h"
#include "model/track/RendererPayloadRegistry.h"
#include "model/track/Track.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/ChainMacro.h"
#include "model/values/FloatValue.h"
#include "model/values/KeyedDebouncer.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/track/FakeRendererPayload.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using Kind = ISFRenderWrapper::Kind;
using nlohmann::json;
using testing::FakeRendererPayload;

std::string fixture(const char* name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/chain/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::shared_ptr<Chain> read(std::string_view text) { return decodeFromBytes<std::shared_ptr<Chain>>(text); }

std::shared_ptr<VideoEffect> namedSlot(const std::string& name, EffectType type = EffectType::effect) {
    return testing::slotWith(Kind::isf, std::make_shared<FakeRendererPayload>(name), type);
}

std::vector<std::string> names(const Chain::EffectList& effects) {
    std::vector<std::string> result;
    for (const auto& slot : effects) result.push_back(slot->name());
    return result;
}

std::string slotText(const char* name) {
    return json{{"is_enabled", true}, {"renderer", {{"isf", {{"_0", {{"name", name}}}}}}}}.dump();
}

// MARK: creation and render side

TEST(ChainTest, CreatorsNameTheChain) {
    EXPECT_EQ(Chain::create()->name.get(), "Chain");
    EXPECT_EQ(Chain::createWithEffects({})->name.get(), "FX Bus");
    auto chain = Chain::createWithEffects({namedSlot("Glow"), namedSlot("Blur")});
    EXPECT_EQ(chain->name.get(), "Glow");
    // The render copy is the same list from the start.
    EXPECT_EQ(chain->cachedVideoEffects(), chain->videoEffects.get());
    EXPECT_TRUE(chain->macroMappingsDirty());
    EXPECT_TRUE(chain->trigger->isMomentary);
    EXPECT_TRUE(chain->isEnabled.get());
    EXPECT_EQ(chain->renderStateSnapshotManager(), chain->stateSnapshotManager.get());
}

TEST(ChainTest, LiveSourceFlagFollowsTheMainListCopy) {
    auto chain = Chain::create();
    auto ndi = testing::slotWith(Kind::ndi, std::make_shared<FakeRendererPayload>());
    chain->videoEffects = Chain::EffectList{namedSlot("Blur"), ndi};
    testing::waitForRenderWrites();
    EXPECT_TRUE(chain->cachedHasLiveSource());
    chain->videoEffects = Chain::EffectList{};
    testing::waitForRenderWrites();
    EXPECT_FALSE(chain->cachedHasLiveSource());

    auto nested = Chain::createWithEffects({testing::slotWith(Kind::camera, std::make_shared<FakeRendererPayload>())});
    chain->videoEffects = Chain::EffectList{VideoEffect::createLayer(ISFRenderWrapper::chain(nested))};
    testing::waitForRenderWrites();
    EXPECT_FALSE(chain->cachedHasLiveSource());
    testing::settle();
}

// A track switches chains on the render side: starting and stopping there reaches the slots of
// the render copy, never the list the main thread has just published.
TEST(ChainTest, StartAndStopOffTheMainThreadReachTheRenderCopysSlots) {
    auto shown = std::make_shared<FakeRendererPayload>();
    auto published = std::make_shared<FakeRendererPayload>();
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::camera, shown)});
    testing::waitForRenderWrites();
    {
        testing::HeldFrame frame;  // the copy of the new list waits behind it
        chain->videoEffects = Chain::EffectList{testing::slotWith(Kind::camera, published)};
        std::thread([&] {
            chain->start();
            chain->stop();
        }).join();
    }
    testing::waitForRenderWrites();
    EXPECT_EQ(shown->starts, 1);
    EXPECT_EQ(shown->stops, 1);
    EXPECT_EQ(published->starts, 0);
    EXPECT_EQ(published->stops, 0);
    testing::settle();
}

TEST(ChainTest, RenderSafeWritesFromTheMainThreadWaitForTheQueue) {
    auto chain = Chain::create();
    auto slot = namedSlot("Blur");
    {
        testing::HeldFrame frame;
        chain->postFeedback = Chain::EffectList{slot};
        chain->isFeedback = true;
        EXPECT_TRUE(chain->cachedPostFeedback().empty());
        EXPECT_FALSE(chain->cachedIsFeedback());
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_EQ(chain->cachedPostFeedback(), Chain::EffectList{slot});
    EXPECT_TRUE(chain->cachedIsFeedback());

    testing::runFrame([&] {
        chain->preFeedback = Chain::EffectList{slot};
        EXPECT_EQ(chain->cachedPreFeedback(), Chain::EffectList{slot});
    });
    testing::settle();
}

TEST(ChainTest, AWriteForAReleasedChainChangesNothingAndReleasesOnTheMainQueue) {
    auto chain = Chain::create();
    auto slot = namedSlot("Blur");
    std::weak_ptr<VideoEffect> weakSlot = slot;
    {
        testing::HeldFrame frame;
        chain->performRenderSafeMutation({slot}, Chain::RenderList::videoEffects);
        slot.reset();
        chain.reset();
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_FALSE(weakSlot.expired());  // held by the release block on the main queue
    MainQueue::drain();
    EXPECT_TRUE(weakSlot.expired());
}

TEST(ChainTest, DirectCopiesAreWrittenAtOnce) {
    auto chain = Chain::create();
    chain->isEnabled = false;
    EXPECT_FALSE(chain->cachedIsEnabled());
    auto frozen = std::make_shared<ChainFrozenState>();
    chain->frozenState = frozen;
    EXPECT_EQ(chain->renderFrozenState(), frozen);
    auto manager = ChainStateSnapshotManager::create();
    chain->stateSnapshotManager = manager;
    EXPECT_EQ(chain->renderStateSnapshotManager(), manager);
}

TEST(ChainTest, EqualityIsTheIdAlone) {
    auto a = Chain::create();
    auto b = Chain::createWithEffects({namedSlot("Other")});
    b->id = a->id;
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(std::hash<Chain>()(*a), std::hash<Chain>()(*b));
    b->id = UUID::random();
    EXPECT_FALSE(*a == *b);
}

// MARK: lookups

TEST(ChainTest, ChainContainingEffectSearchesNestedChains) {
    auto deepSlot = namedSlot("Deep");
    auto inner = Chain::createWithEffects({deepSlot});
    auto middle = Chain::createWithEffects({VideoEffect::createLayer(ISFRenderWrapper::chain(inner))});
    auto outer = Chain::create();
    auto direct = namedSlot("Direct");
    outer->videoEffects = Chain::EffectList{direct};
    outer->postFeedback = Chain::EffectList{VideoEffect::createLayer(ISFRenderWrapper::chain(middle))};
    EXPECT_EQ(outer->chainContainingEffect(deepSlot->id), inner);
    EXPECT_EQ(outer->chainContainingEffect(direct->id), outer);
    EXPECT_EQ(outer->chainContainingEffect(UUID::random()), nullptr);
    testing::settle();
}

TEST(ChainTest, UsageFlagsSkipThePreFeedbackList) {
    auto mappedSlot = [](int64_t channel) {
        auto payload = std::make_shared<FakeRendererPayload>();
        auto value = FloatValue::create(0.5f);
        value->setMap(ParameterSourceData(ParameterSource::global, channel));
        payload->parameters.push_back(value);
        return testing::slotWith(Kind::isf, payload);
    };
    auto chain = Chain::create();
    chain->preFeedback = Chain::EffectList{mappedSlot(2)};
    EXPECT_EQ(chain->effectUsageFlags(), Track::Mods{});
    chain->postFeedback = Chain::EffectList{mappedSlot(4)};
    chain->videoEffects = Chain::EffectList{mappedSlot(0)};
    chain->isFeedback = true;
    Track::Mods expected;
    expected.feedback = true;
    expected.global1 = true;
    expected.global5 = true;
    EXPECT_EQ(chain->effectUsageFlags(), expected);
    testing::settle();
}

TEST(ChainTest, ContentAndGenerators) {
    auto chain = Chain::create();
    EXPECT_FALSE(chain->hasContent());
    chain->ensureGenerator(TrackType::video);
    EXPECT_FALSE(chain->hasContent());
    chain->ensureGenerator(TrackType::laser);
    auto oscillator = chain->laserOscillator.get();
    ASSERT_TRUE(oscillator);
    chain->ensureGenerator(TrackType::laser);
    EXPECT_EQ(chain->laserOscillator.get(), oscillator);
    chain->ensureGenerator(TrackType::geometry);
    EXPECT_TRUE(chain->geometryGenerator.get());
    EXPECT_TRUE(chain->hasContent());
    testing::waitForRenderWrites();
    EXPECT_EQ(chain->cachedLaserOscillator(), oscillator);
    testing::settle();
}

// MARK: live inputs

TEST(ChainTest, StartRunsOnceAndStopAlwaysRuns) {
    auto camera = std::make_shared<FakeRendererPayload>();
    auto ndi = std::make_shared<FakeRendererPayload>();
    auto video = std::make_shared<FakeRendererPayload>();
    auto nestedCamera = std::make_shared<FakeRendererPayload>();
    auto nested = Chain::createWithEffects({testing::slotWith(Kind::camera, nestedCamera)});
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::camera, camera), testing::slotWith(Kind::ndi, ndi),
                                           testing::slotWith(Kind::externalVideo, video),
                                           VideoEffect::createLayer(ISFRenderWrapper::chain(nested))});
    auto preCamera = std::make_shared<FakeRendererPayload>();
    chain->preFeedback = Chain::EffectList{testing::slotWith(Kind::camera, preCamera)};

    chain->stop();  // never started: still stops
    EXPECT_EQ(camera->stops, 1);
    EXPECT_EQ(ndi->stops, 1);
    EXPECT_EQ(nestedCamera->stops, 1);
    EXPECT_FALSE(chain->isRunning());

    chain->start();
    chain->start();
    MainQueue::drain();
    EXPECT_TRUE(chain->isRunning());
    EXPECT_EQ(camera->starts, 1);
    EXPECT_EQ(ndi->starts, 1);
    EXPECT_EQ(video->starts, 1);
    EXPECT_EQ(nestedCamera->starts, 1);
    EXPECT_EQ(preCamera->starts, 0);  // only the main list

    chain->releaseShaderScenes();
    EXPECT_EQ(preCamera->releases, 1);
    EXPECT_EQ(nestedCamera->releases, 1);
    chain->tearDown();
    EXPECT_EQ(preCamera->tearDowns, 1);
    EXPECT_EQ(camera->tearDowns, 1);
    testing::settle();
}

// MARK: thumbnails

TEST(ChainTest, ABurstOfEditsAsksForOneThumbnail) {
    std::vector<std::function<void()>> scheduled;
    KeyedDebouncer::shared().setSchedulerForTesting(
        [&scheduled](double seconds, std::function<void()> work) {
            EXPECT_DOUBLE_EQ(seconds, 0.5);
            scheduled.push_back(std::move(work));
        });
    auto chain = Chain::create();
    ChainThumbnailManager::shared().takePendingRequests();
    for (int i = 0; i < 3; ++i) chain->videoEffects = Chain::EffectList{namedSlot("Blur")};
    chain->preFeedback = Chain::EffectList{namedSlot("Pre")};  // not observed
    ASSERT_EQ(scheduled.size(), 3u);
    int requests = 0;
    for (auto& work : scheduled) {
        work();
        requests += static_cast<int>(ChainThumbnailManager::shared().takePendingRequests().size());
    }
    EXPECT_EQ(requests, 1);

    scheduled.clear();
    std::weak_ptr<Chain> weak = chain;
    chain->postFeedback = Chain::EffectList{namedSlot("Post")};
    chain.reset();
    testing::settle();
    for (auto& work : scheduled) work();
    EXPECT_TRUE(ChainThumbnailManager::shared().takePendingRequests().empty());
    KeyedDebouncer::shared().setSchedulerForTesting(nullptr);
}

// MARK: identifiers

TEST(ChainTest, RegenerateIDsRenewsEverythingAndKeepsObjectReferences) {
    auto payload = std::make_shared<FakeRendererPayload>();
    auto slot = testing::slotWith(Kind::gif, payload);
    auto chain = Chain::createWithEffects({slot});
    chain->macros = Chain::MacroList{ChainMacro::create("Macro 1")};
    const char* a = "11111111-1111-4111-8111-111111111111";
    const char* b = "22222222-2222-4222-8222-222222222222";
    chain->scene3DObjects = Chain::ObjectList{
        std::make_shared<OpaqueStoredForm>(json{{"id", a}, {"ops", {{"shape_object_id", b}}}}),
        std::make_shared<OpaqueStoredForm>(json{{"id", b}})};
    chain->scene3DCamera = std::make_shared<OpaqueStoredForm>(json{{"id", a}});

    UUID chainId = chain->id;
    UUID triggerId = chain->trigger->id();
    UUID slotId = slot->id;
    UUID macroValueId = chain->macros.get()[0]->value.get()->id();
    chain->regenerateIDs();
    EXPECT_NE(chain->id, chainId);
    EXPECT_NE(chain->trigger->id(), triggerId);
    EXPECT_NE(slot->id, slotId);
    EXPECT_EQ(payload->regenerations, 1);
    EXPECT_NE(chain->macros.get()[0]->value.get()->id(), macroValueId);
    const auto& objects = chain->scene3DObjects.get();
    EXPECT_NE(objects[0]->json()["id"], a);
    EXPECT_EQ(objects[0]->json()["ops"]["shape_object_id"], objects[1]->json()["id"]);
    EXPECT_NE(chain->scene3DCamera->json()["id"], a);
    testing::settle();
}

// MARK: stored form

TEST(ChainTest, MainListFromTheLegacyKeyAndTolerantElements) {
    auto legacy = read(R"({"effects":[)" + slotText("A") + "]}");
    EXPECT_EQ(names(legacy->videoEffects.get()), (std::vector<std::string>{"A"}));

    auto nullList = read(R"({"video_effects":null})");
    EXPECT_TRUE(nullList->videoEffects->empty());

    auto mixed = read(R"({"video_effects":[)" + slotText("A") + R"(,{"is_enabled":"x"},)" + slotText("B") + "]}");
    EXPECT_EQ(names(mixed->videoEffects.get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(mixed->name.get(), "Chain");  // not named after its first effect
    EXPECT_NE(mixed->id, read(R"({"video_effects":[]})")->id);
    testing::settle();
}

TEST(ChainTest, LayerSourceGoesFirst) {
    auto chain = read(R"({"video_effects":[)" + slotText("B") + R"(],"layer_source":{"effect":{"_0":)" + slotText("A") +
                      R"(}},"layer":)" + slotText("Ignored") + "}");
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B"}));
    auto otherKind = read(R"({"layer_source":{"empty":{}},"layer":)" + slotText("Ignored") + "}");
    EXPECT_TRUE(otherKind->videoEffects->empty());
    auto layer = read(R"({"layer":)" + slotText("L") + "}");
    EXPECT_EQ(names(layer->videoEffects.get()), (std::vector<std::string>{"L"}));
    testing::settle();
}

TEST(ChainTest, FatalKeysFailWithWrongTypeForChain) {
    for (const char* stored : {R"({"name":7})", R"({"id":"not an id"})", R"({"layer_source":{"gif":{}}})",
                               R"({"layer":{"renderer":{"empty":{}}}})"}) {
        try {
            read(stored);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << stored;
            EXPECT_EQ(error.debugDescription(), "Wrong type for Chain") << stored;
        }
    }
    EXPECT_THROW(read("[]"), DecodingError);
    // Broken optional keys fall back.
    auto chain = read(R"({"pre_feedback":[7],"is_feedback":"yes","macros":{},"trigger":5,"world_binding":3,
                          "scene3_d_objects":[1],"state_snapshot_manager":{"slots":4},"enabled_macro_count":"2"})");
    EXPECT_TRUE(chain->preFeedback->empty());
    EXPECT_FALSE(chain->isFeedback.get());
    EXPECT_FALSE(chain->worldBinding.get());
    EXPECT_TRUE(chain->scene3DObjects->empty());
    EXPECT_EQ(chain->enabledMacroCount.get(), 0);
    EXPECT_TRUE(chain->trigger->isMomentary);
    testing::settle();
}

TEST(ChainTest, LegacyFixture) {
    testing::LogCapture log;
    auto chain = read(fixture("chain_legacy.json"));
    EXPECT_EQ(chain->name.get(), "Old Chain");
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"Photo", "Blur", "GIF"}));
    EXPECT_TRUE(chain->isFeedback.get());
    ASSERT_EQ(chain->macros->size(), 1u);  // the repeated id is dropped
    EXPECT_EQ(chain->macros.get()[0]->name.get(), "Speed");
    EXPECT_TRUE(chain->trigger->isMomentary);

    UUID chainId = *UUID::fromString("0B1C2D3E-4F50-4617-8829-3A4B5C6D7E8F");
    UUID cameraId = UUID::initNameBased(chainId, "camera");
    ASSERT_TRUE(chain->scene3DCamera);
    EXPECT_EQ(chain->scene3DCamera->identifier(), cameraId);
    EXPECT_EQ(log.linesStartingWith("[WORLD3D-DEBUG-CAMERAID]"),
              (std::vector<std::string>{"[WORLD3D-DEBUG-CAMERAID] derived camera id=" + cameraId.uuidString() +
                                        " chain=" + chainId.uuidString()}));

    ASSERT_TRUE(chain->pendingWorldSeed);
    EXPECT_EQ(chain->pendingWorldSeed->camera, chain->scene3DCamera);
    EXPECT_EQ(chain->pendingWorldSeed->cameraKeys, (std::set<std::string>{"fov", "pos_x"}));
    EXPECT_EQ(chain->pendingWorldSeed->environmentKeys.keys, (std::set<std::string>{"glow_intensity", "lights"}));
    ASSERT_TRUE(chain->pendingWorldSeed->environmentKeys.lights);
    EXPECT_EQ(chain->pendingWorldSeed->environmentKeys.lights->size(), 2u);

    // Written back: the legacy environment and camera stay while the seed waits.
    json written = encodeToJSON(*chain);
    EXPECT_TRUE(written.contains("track3_d_environment"));
    EXPECT_EQ(written["scene3_d_camera"]["id"], cameraId.uuidString());
    EXPECT_EQ(written["video_effects"].size(), 3u);
    EXPECT_FALSE(written.contains("effects"));
    EXPECT_FALSE(written.contains("layer"));
    // An unknown renderer kind is dropped with its slot, the others keep their stored form.
    EXPECT_EQ(written["video_effects"][2]["renderer"]["gif"]["_0"]["id"], "A1A1A1A1-0000-4000-8000-0000000000AA");
    testing::settle();
}

TEST(ChainTest, WrittenFormAndRoundTrip) {
    auto chain = Chain::createWithEffects({namedSlot("Blur")});
    chain->name = std::string("Mine");
    chain->postFeedback = Chain::EffectList{namedSlot("Post")};
    chain->macros = Chain::MacroList{ChainMacro::create("Macro 1")};
    chain->enabledMacroCount = 1;
    chain->isEnabled = false;
    chain->isFolded = true;
    chain->worldBinding = ChainWorldBinding::defaultBinding();
    json written = encodeToJSON(*chain);
    for (const char* key : {"is_feedback", "video_effects", "pre_feedback", "post_feedback", "name", "id", "macros",
                            "enabled_macro_count", "trigger", "state_snapshot_manager"})
        EXPECT_TRUE(written.contains(key)) << key;
    for (const char* key : {"source_preset_id", "laser_oscillator", "geometry_generator", "track3_d_environment",
                            "scene3_d_camera", "world_binding", "point_fields", "pending_point_operators",
                            "scene3_d_objects", "is_enabled", "is_folded"})
        EXPECT_FALSE(written.contains(key)) << key;

    auto back = decodeFromJSON<std::shared_ptr<Chain>>(written);
    EXPECT_EQ(back->id, chain->id);
    EXPECT_TRUE(back->isEnabled.get());
    EXPECT_FALSE(back->isFolded.get());
    EXPECT_FALSE(back->worldBinding.get());
    EXPECT_EQ(encodeToJSON(*back), written);

    chain->worldBinding = ChainWorldBinding{ChainWorldBinding::Slot::pinned(UUID::random()), {}, {}};
    chain->scene3DObjects = Chain::ObjectList{std::make_shared<OpaqueStoredForm>(json{{"id", UUID::random().uuidString()}})};
    chain->sourcePresetId = UUID::random();
    json more = encodeToJSON(*chain);
    EXPECT_TRUE(more.contains("world_binding"));
    EXPECT_TRUE(more.contains("scene3_d_objects"));
    EXPECT_TRUE(more.contains("source_preset_id"));
    EXPECT_EQ(encodeToJSON(*decodeFromJSON<std::shared_ptr<Chain>>(more)), more);
    testing::settle();
}

TEST(ChainTest, FullFixtureKeepsEveryStoredPart) {
    json stored = json::parse(fixture("chain_full.json"));
    auto chain = decodeFromJSON<std::shared_ptr<Chain>>(stored);
    EXPECT_EQ(chain->videoEffects->size(), 2u);
    EXPECT_EQ(chain->videoEffects.get()[1]->renderer->nestedChain()->name.get(), "Inner");
    EXPECT_EQ(chain->worldBinding.get()->camera,
              ChainWorldBinding::Slot::recall(*UUID::fromString("D4D4D4D4-0000-4000-8000-000000000007")));
    EXPECT_EQ(chain->stateSnapshotManager.get()->activeSnapshotIndex.get(), 0);
    EXPECT_FALSE(chain->pendingWorldSeed);
    testing::waitForRenderWrites();
    EXPECT_TRUE(chain->cachedIsFeedback());
    EXPECT_EQ(chain->cachedScene3DObjects().size(), 1u);

    json written = encodeToJSON(*chain);
    // The fixture's slots have no mixer: each is written with the default one.
    auto withoutMixers = [](json value) {
        if (value.is_object() && value.contains("renderer")) {
            EXPECT_TRUE(value.contains("mixer"));
            value.erase("mixer");
        }
        if (value.is_array())
            for (json& slot : value) slot.erase("mixer");
        return value;
    };
    // Everything but the parts that fill in their own defaults is written back as read.
    for (const char* key : {"is_feedback", "name", "id", "macros", "enabled_macro_count", "source_preset_id",
                            "laser_oscillator", "geometry_generator", "world_binding", "point_fields",
                            "pending_point_operators", "scene3_d_objects"})
        EXPECT_EQ(written[key], stored[key]) << key;
    for (const char* key : {"pre_feedback", "post_feedback"}) EXPECT_EQ(withoutMixers(written[key]), stored[key]) << key;
    EXPECT_EQ(withoutMixers(written["video_effects"][0]), stored["video_effects"][0]);
    EXPECT_EQ(written["state_snapshot_manager"]["slots"][0], stored["state_snapshot_manager"]["slots"][0]);
    EXPECT_EQ(written["state_snapshot_manager"]["autoPlayer"], stored["state_snapshot_manager"]["autoPlayer"]);
    EXPECT_EQ(encodeToJSON(*decodeFromJSON<std::shared_ptr<Chain>>(written)), written);
    testing::settle();
}

TEST(ChainTest, AChainReadOffTheMainThreadHasItsCopiesAtOnce) {
    std::shared_ptr<Chain> chain;
    std::thread reader([&] { chain = read(fixture("chain_full.json")); });
    reader.join();
    // Off the main thread the writes take the render mutex and apply directly.
    EXPECT_TRUE(chain->cachedIsFeedback());
    EXPECT_EQ(chain->cachedPreFeedback().size(), 1u);
    MainQueue::drain();
    testing::settle();
}

TEST(ChainTest, DeeplyNestedChainsAreRefusedNotFollowed) {
    json stored = json::object();
    for (int level = 0; level < 60; ++level)
        stored = json{{"video_effects", json::array({json{{"is_enabled", true},
                                                          {"renderer", {{"chain", {{"_0", stored}}}}}}})}};
    auto chain = decodeFromJSON<std::shared_ptr<Chain>>(stored);
    int depth = 0;
    for (auto current = chain; current && !current->videoEffects->empty(); ++depth)
        current = current->videoEffects.get()[0]->renderer->nestedChain();
    EXPECT_LT(depth, 60);
    EXPECT_GT(depth, 10);
    testing::settle();
}

TEST(ChainTest, DeepCopySharesNoIdentifier) {
    auto chain = read(fixture("chain_legacy.json"));
    chain->isEnabled = false;
    chain->frozenState = std::make_shared<ChainFrozenState>();
    auto copy = chain->deepCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, chain->id);
    EXPECT_NE(copy->trigger->id(), chain->trigger->id());
    EXPECT_EQ(copy->name.get(), chain->name.get());
    EXPECT_EQ(names(copy->videoEffects.get()), names(chain->videoEffects.get()));
    for (size_t i = 0; i < copy->videoEffects->size(); ++i)
        EXPECT_NE(copy->videoEffects.get()[i]->id, chain->videoEffects.get()[i]->id);
    ASSERT_EQ(copy->macros->size(), 1u);
    EXPECT_NE(copy->macros.get()[0]->value.get(), chain->macros.get()[0]->value.get());
    EXPECT_FLOAT_EQ(copy->macros.get()[0]->value.get()->inputValue(),
                    chain->macros.get()[0]->value.get()->inputValue());
    EXPECT_NE(copy->macros.get()[0]->value.get()->id(), chain->macros.get()[0]->value.get()->id());
    EXPECT_TRUE(copy->isEnabled.get());
    EXPECT_FALSE(copy->frozenState.get());
    EXPECT_TRUE(copy->parentTrack.expired());
    EXPECT_FALSE(copy->savedState);
    testing::settle();
}

TEST(ChainTest, DragRepresentation) {
    auto chain = Chain::createWithEffects({namedSlot("Blur")});
    auto text = chain->dragRepresentation();
    ASSERT_TRUE(text);
    auto back = Chain::fromDragRepresentation(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *chain);
    EXPECT_FALSE(Chain::fromDragRepresentation("{\"name\":1}"));
    EXPECT_FALSE(Chain::fromDragRepresentation("not json"));
    testing::settle();
}

// MARK: macros

std::vector<std::string> macroNames(const Chain& chain) {
    std::vector<std::string> result;
    for (const auto& macro : chain.macros.get()) result.push_back(macro->name.get());
    return result;
}

std::shared_ptr<Parameter> mappedFloat(const std::string& name, ParameterSource source, int64_t channel) {
    auto parameter = testing::floatNamed(name);
    parameter->value.get<FloatValue>()->setMap(ParameterSourceData(source, channel));
    return parameter;
}

const ParameterSourceData& mapOf(const std::shared_ptr<Parameter>& parameter) {
    return *parameter->value.get<FloatValue>()->map();
}

TEST(ChainTest, ADecodedChainWithoutMacrosGetsDefaultNamedMacrosAfterTheTurn) {
    auto mapped = mappedFloat("Gain", ParameterSource::chainMacro, 2);
    auto legacy = mappedFloat("Hue", ParameterSource::mod3, 0);
    RendererPayloadRegistry::registerReader("isf", [&](const Decoder& decoder) -> std::shared_ptr<RendererPayload> {
        std::string slotName = decoder.container().decode<std::string>("name");
        return std::make_shared<testing::FakeIndexedRenderer>(
            slotName, std::vector{slotName == "A" ? mapped : legacy});
    });
    auto chain = read(R"({"video_effects":[)" + slotText("A") + "]}");
    auto migrated = read(R"({"video_effects":[)" + slotText("B") + "]}");
    RendererPayloadRegistry::unregisterReader("isf");
    EXPECT_TRUE(chain->macros->empty()) << "macros are made on the main queue";
    MainQueue::drain();
    // The macro for channel 2 did not exist when the names were given.
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Macro 2", "Macro 3"}));
    EXPECT_EQ(chain->enabledMacroCount.get(), 3);
    EXPECT_FLOAT_EQ(*chain->macros.get()[0]->value.get()->defaultValue, 0.5f);
    // A legacy mod mapping becomes the first chain macro.
    EXPECT_EQ(mapOf(legacy).source, ParameterSource::chainMacro);
    EXPECT_EQ(mapOf(legacy).channel, 0);
    EXPECT_EQ(macroNames(*migrated), (std::vector<std::string>{"Macro 1"}));
    testing::settle();
}

TEST(ChainTest, EnsureMacroCountIsDeferredClampedAndOnlyEverAppends) {
    auto chain = Chain::create();
    chain->ensureMacroCount(3);
    EXPECT_TRUE(chain->macros->empty());
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 3);
    chain->macros.get()[0]->name = "Kept";
    chain->ensureMacroCount(2);
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 2) << "the count is lowered, the macros stay";
    EXPECT_EQ(chain->macros->size(), 3u);
    chain->ensureMacroCount(9);
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 5);
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Kept", "Macro 2", "Macro 3", "Macro 4", "Macro 5"}));
    EXPECT_FLOAT_EQ(chain->macros.get()[4]->value.get()->renderedValue(), 0.5f);
    EXPECT_FLOAT_EQ(*chain->macros.get()[4]->value.get()->defaultValue, 0.5f);
    chain->ensureMacroCount(-4);
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 0);
    testing::waitForRenderWrites();
    EXPECT_EQ(chain->cachedMacros().size(), 5u);

    // A chain released before the step runs is left alone.
    auto released = Chain::create();
    released->ensureMacroCount(2);
    released.reset();
    MainQueue::drain();
    testing::settle();
}

TEST(ChainTest, RebuildingRenumbersChannelsAndRenamesMacros) {
    auto first4 = mappedFloat("Sweep", ParameterSource::chainMacro, 4);
    auto first1 = mappedFloat("Gain", ParameterSource::chainMacro, 1);
    auto second1 = mappedFloat("Level", ParameterSource::chainMacro, 1);
    auto other = mappedFloat("Midi", ParameterSource::midi, 7);
    auto withAttenuator = ParameterSourceData(ParameterSource::chainMacro, 4);
    withAttenuator.attenuatorSource = ParameterSource::lfo;
    withAttenuator.attenuatorEnabled = true;
    withAttenuator.mappingEnabled = false;
    first4->value.get<FloatValue>()->setMap(withAttenuator);
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {first4, other}),
                                           testing::slotWith(Kind::isf, "Glow", {first1, second1})});
    chain->macros = Chain::MacroList{ChainMacro::create("Mine"), ChainMacro::create("Macro 2")};

    chain->rebuildMacroMappings();
    EXPECT_EQ(mapOf(first1).channel, 0);
    EXPECT_EQ(mapOf(second1).channel, 0);
    EXPECT_EQ(mapOf(first4).channel, 1);
    // Fresh mappings: the attenuator and the switch of the old one are gone.
    const ParameterSourceData& fresh = mapOf(first4);
    EXPECT_EQ(fresh.source, ParameterSource::chainMacro);
    EXPECT_TRUE(fresh.mappingEnabled);
    EXPECT_FALSE(fresh.attenuatorEnabled);
    EXPECT_FALSE(fresh.attenuatorSource.has_value());
    EXPECT_FALSE(fresh.displayValue);
    EXPECT_EQ(fresh.name, menuTitle(ParameterSource::chainMacro) + " 1");
    EXPECT_EQ(fresh.channelName, "Channel 1");
    EXPECT_NE(fresh.id, withAttenuator.id);
    EXPECT_EQ(mapOf(other).source, ParameterSource::midi);
    // A name of the user's own does not survive a rebuild; the first parameter names each.
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Gain", "Sweep"}));
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 2);

    auto unmapped = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {testing::floatNamed("X")})});
    unmapped->rebuildMacroMappings();
    MainQueue::drain();
    EXPECT_EQ(unmapped->enabledMacroCount.get(), 0);
    testing::settle();
}

TEST(ChainTest, LegacyModMappingsBecomeChainMacrosInModOrder) {
    auto hue = mappedFloat("Hue", ParameterSource::mod3, 0);
    auto gain = mappedFloat("Gain", ParameterSource::mod1, 0);
    auto level = mappedFloat("Level", ParameterSource::mod3, 0);
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {hue, gain}),
                                           testing::slotWith(Kind::isf, "Glow", {level})});
    chain->macros = Chain::MacroList{ChainMacro::create("Mine"), ChainMacro::create("Theirs")};
    chain->migrateLegacyModMappings();
    EXPECT_EQ(mapOf(gain).channel, 0);
    EXPECT_EQ(mapOf(hue).channel, 1);
    EXPECT_EQ(mapOf(level).channel, 1);
    EXPECT_EQ(mapOf(level).source, ParameterSource::chainMacro);
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Gain", "Hue"}));

    auto only2 = mappedFloat("Drive", ParameterSource::mod2, 0);
    auto single = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {only2})});
    single->migrateLegacyModMappings();
    MainQueue::drain();
    EXPECT_EQ(mapOf(only2).source, ParameterSource::chainMacro);
    EXPECT_EQ(mapOf(only2).channel, 0);
    EXPECT_EQ(single->enabledMacroCount.get(), 1);
    EXPECT_EQ(macroNames(*single), (std::vector<std::string>{"Macro 1"})) << "made after the naming ran";
    testing::settle();
}

TEST(ChainTest, MacroNamesFromMappingsKeepTheUsersNames) {
    auto gain = mappedFloat("Gain", ParameterSource::chainMacro, 0);
    auto level = mappedFloat("Level", ParameterSource::chainMacro, 0);
    auto hue = mappedFloat("Hue", ParameterSource::chainMacro, 1);
    auto tint = mappedFloat("Tint", ParameterSource::chainMacro, 2);
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {gain, hue}),
                                           testing::slotWith(Kind::isf, "Glow", {level, tint})});
    using Names = std::map<int64_t, std::vector<std::string>>;
    EXPECT_EQ(chain->chainMacroParameterNames(), (Names{{0, {"Gain", "Level"}}, {1, {"Hue"}}, {2, {"Tint"}}}));
    chain->macros = Chain::MacroList{ChainMacro::create("Macro 1"), ChainMacro::create("Mine"), ChainMacro::create("")};
    chain->enabledMacroCount = 3;
    chain->nameMacrosFromMappings();
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Gain", "Mine", "Tint"}));
    testing::settle();
}

TEST(ChainTest, AnUnreadableElementOfAStoredListLeavesItsNeighbours) {
    const std::string bad = R"({"is_enabled":"x"})";
    const std::string macroA = encodeToJSON(*ChainMacro::create("A")).dump();
    const std::string macroC = encodeToJSON(*ChainMacro::create("C")).dump();
    testing::LogCapture log;
    auto chain = read(R"({"pre_feedback":[)" + slotText("A") + "," + bad + "," + slotText("B") +
                      R"(],"post_feedback":[)" + bad + "," + slotText("C") + R"(],"macros":[)" + macroA +
                      R"(,7,)" + macroC + R"(],"scene3_d_objects":[{"id":"one"},1,{"id":"two"}]})");
    EXPECT_EQ(names(chain->preFeedback.get()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"C"}));
    // Parameters follow a macro by its place: the unreadable one gives way to a default macro.
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"A", "Macro 2", "C"}));
    ASSERT_EQ(chain->scene3DObjects->size(), 2u);
    EXPECT_EQ(chain->scene3DObjects.get()[1]->json()["id"], "two");
    EXPECT_FALSE(log.linesStartingWith("[STORED]").empty());
    testing::settle();
}

TEST(ChainTest, StoredListsAndCountsAreCapped) {
    std::string many = R"({"video_effects":[)";
    for (size_t i = 0; i <= limits::maximumChainEffects; ++i) many += (i ? "," : "") + slotText("S");
    many += R"(],"enabled_macro_count":9223372036854775807})";
    auto chain = read(many);
    EXPECT_EQ(chain->videoEffects->size(), limits::maximumChainEffects);
    EXPECT_EQ(chain->enabledMacroCount.get(), Chain::maximumMacroCount);
    EXPECT_EQ(read(R"({"enabled_macro_count":-3})")->enabledMacroCount.get(), 0);

    std::string macros = R"({"macros":[)";
    for (size_t i = 0; i <= limits::maximumChainMacros; ++i)
        macros += (i ? "," : "") + encodeToJSON(*ChainMacro::create("M")).dump();
    EXPECT_EQ(read(macros + "]}")->macros->size(), limits::maximumChainMacros);
    testing::settle();
}

TEST(ChainTest, DamagedMacroChannelsAreClampedNotOverflowed) {
    // Channels read from a damaged file: any number at all.
    for (int64_t damaged : {std::numeric_limits<int64_t>::max(), int64_t{5}, int64_t{1} << 62}) {
        auto gain = mappedFloat("Gain", ParameterSource::chainMacro, 1);
        auto broken = mappedFloat("Broken", ParameterSource::chainMacro, damaged);
        auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {gain, broken})});
        chain->nameMacrosFromMappings();
        MainQueue::drain();
        EXPECT_EQ(chain->enabledMacroCount.get(), Chain::maximumMacroCount) << damaged;
        chain->nameMacrosFromMappings();
        EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Gain", "Macro 3", "Macro 4", "Macro 5"}))
            << damaged;
    }
    testing::settle();
}

TEST(ChainTest, RebuildingReachesAValueSharedByTwoEntriesOnce) {
    // One parameter in two slots: two index entries, one value.
    auto shared = mappedFloat("Gain", ParameterSource::chainMacro, 3);
    auto level = mappedFloat("Level", ParameterSource::chainMacro, 7);
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {shared}),
                                           testing::slotWith(Kind::isf, "Glow", {shared, level})});
    chain->macros = Chain::MacroList{ChainMacro::create("Macro 1"), ChainMacro::create("Macro 2")};
    ASSERT_NO_THROW(chain->rebuildMacroMappings());
    EXPECT_EQ(mapOf(shared).channel, 0);
    EXPECT_EQ(mapOf(level).channel, 1);
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Gain", "Level"}));
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 2);
    testing::settle();
}

TEST(ChainTest, NotingAMacroAssignmentEnablesAndNamesMacros) {
    auto chain = Chain::create();
    chain->ensureMacroCount(1);
    MainQueue::drain();
    chain->noteMacroAssignment(5, "Ignored");
    chain->noteMacroAssignment(-1, "Ignored");
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 1);

    chain->noteMacroAssignment(2, "Gain");
    MainQueue::drain();
    EXPECT_EQ(chain->enabledMacroCount.get(), 3);
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Macro 2", "Macro 3"}))
        << "the third macro did not exist when the call ran";

    chain->noteMacroAssignment(2, "Gain");
    chain->noteMacroAssignment(0, std::nullopt);
    chain->macros.get()[1]->name = "Mine";
    chain->noteMacroAssignment(1, "Level");
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Mine", "Gain"}));
    testing::settle();
}

TEST(ChainTest, TheFrameAfterAChangeNamesMacrosFromTheMainList) {
    auto gain = mappedFloat("Gain", ParameterSource::chainMacro, 1);
    auto level = mappedFloat("Level", ParameterSource::chainMacro, 1);
    auto feedbackOnly = mappedFloat("Echo", ParameterSource::chainMacro, 3);
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::isf, "Blur", {gain}),
                                           testing::slotWith(Kind::isf, "Glow", {level})});
    chain->postFeedback = Chain::EffectList{testing::slotWith(Kind::isf, "Echo", {feedbackOnly})};
    chain->ensureMacroCount(2);
    testing::settle();
    ASSERT_TRUE(chain->macroMappingsDirty());
    auto project = Project::create();
    testing::runFrame([&] { chain->updateParameters(project.get()); });
    EXPECT_FALSE(chain->macroMappingsDirty());
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Macro 2"})) << "named on the main queue";
    MainQueue::drain();
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Gain"}));
    EXPECT_EQ(chain->enabledMacroCount.get(), 2) << "post-feedback parameters are not scanned";

    // Without a change the next frame scans nothing.
    chain->macros.get()[1]->name = "Macro 2";
    testing::runFrame([&] { chain->updateParameters(project.get()); });
    MainQueue::drain();
    EXPECT_EQ(chain->macros.get()[1]->name.get(), "Macro 2");
    testing::settle();
}

TEST(ChainTest, TheMacroScanReadsOnlyTheSlotsRenderCopies) {
    auto gain = mappedFloat("Gain", ParameterSource::chainMacro, 1);
    auto mapped = testing::slotWith(Kind::isf, "Blur", {gain});
    auto slot = VideoEffect::createEffect(ISFRenderWrapper());
    auto chain = Chain::createWithEffects({slot});
    chain->ensureMacroCount(2);
    testing::settle();
    ASSERT_TRUE(chain->macroMappingsDirty());

    // The new renderer's write waits behind a blocked write queue: only the main thread has it.
    std::promise<void> unblock;
    renderMutexWriteQueue().async([wait = unblock.get_future().share()] { wait.wait(); });
    slot->renderer = mapped->renderer.get();
    auto project = Project::create();
    testing::runFrame([&] { chain->updateParameters(project.get()); });
    unblock.set_value();
    testing::settle();
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Macro 1", "Macro 2"}))
        << "the frame must not read the published renderer";
}

// MARK: per-frame update

TEST(ChainTest, UpdateParametersStepsTheSnapshotAutoPlayer) {
    auto chain = Chain::create();
    auto manager = chain->stateSnapshotManager.get();
    MainQueue::drain();
    manager->autoPlayer()->setPlayback(AutoPlayer::Playback::oneBar);
    testing::waitForRenderWrites();
    auto project = Project::create();
    project->time().continousTime = 3.0f / 64;
    testing::runFrame([&] { chain->updateParameters(project.get()); });
    EXPECT_EQ(manager->autoPlayer()->currentStep(), 3);
    EXPECT_EQ(manager->autoPlayChain.load().lock(), chain);
    testing::settle();
}

// A payload that records its per-frame updates.
class FrameCountingPayload : public FakeRendererPayload {
public:
    using FakeRendererPayload::FakeRendererPayload;
    void updateRenderValues(Track* track, Project*, Chain* chain) override {
        ++updates;
        lastTrack = track;
        lastChain = chain;
    }
    int updates = 0;
    Track* lastTrack = nullptr;
    Chain* lastChain = nullptr;
};

struct CountedSlot {
    std::shared_ptr<FrameCountingPayload> payload = std::make_shared<FrameCountingPayload>();
    std::shared_ptr<VideoEffect> slot = testing::slotWith(Kind::isf, payload);
};

std::shared_ptr<VideoEffect> embedding(const std::shared_ptr<Chain>& chain) {
    return VideoEffect::createEffect(ISFRenderWrapper::chain(chain));
}

// A project whose global macros 1 and 2 hold 0.25 and 0.75.
std::shared_ptr<Project> projectWithGlobals() {
    auto project = Project::create();
    project->modSources().cachedGlobals[1]->setRenderedValue(0.25f);
    project->modSources().cachedGlobals[2]->setRenderedValue(0.75f);
    return project;
}

const std::shared_ptr<FloatValue>& dryWetOf(const std::shared_ptr<VideoEffect>& slot) { return slot->mixer()->dryWet(); }

void mapToGlobal(const std::shared_ptr<FloatValue>& value, int64_t channel) {
    value->setMap(ParameterSourceData(ParameterSource::global, channel));
}

TEST(ChainTest, OneUpdateBringsMacrosSlotsAndEmbeddedChainsUpToDate) {
    auto project = projectWithGlobals();
    CountedSlot main, inner, pre, post;
    auto embedded = Chain::createWithEffects({inner.slot});
    auto chain = Chain::createWithEffects({main.slot, embedding(embedded)});
    chain->preFeedback = Chain::EffectList{pre.slot};
    chain->postFeedback = Chain::EffectList{post.slot};
    auto macro = ChainMacro::create("Size");
    mapToGlobal(macro->value.get(), 1);
    chain->macros = Chain::MacroList{macro};
    for (const auto& slot : {main.slot, inner.slot, pre.slot, post.slot}) mapToGlobal(dryWetOf(slot), 2);
    auto track = Track::create();
    testing::settle();

    testing::runFrame([&] { chain->updateParameters(track.get(), project.get()); });
    EXPECT_FLOAT_EQ(macro->renderValue()->renderedValue(), 0.25f);
    EXPECT_FLOAT_EQ(dryWetOf(main.slot)->renderedValue(), 0.75f);
    EXPECT_FLOAT_EQ(dryWetOf(inner.slot)->renderedValue(), 0.75f) << "embedded chains update in the same frame";
    EXPECT_EQ(main.payload->updates, 1);
    EXPECT_EQ(main.payload->lastChain, chain.get());
    EXPECT_EQ(inner.payload->lastChain, embedded.get());
    EXPECT_EQ(inner.payload->lastTrack, track.get()) << "with the parent's track";
    // Not a feedback chain: its feedback lists keep last frame's values.
    EXPECT_FLOAT_EQ(dryWetOf(pre.slot)->renderedValue(), 1.0f);
    EXPECT_FLOAT_EQ(dryWetOf(post.slot)->renderedValue(), 1.0f);
    EXPECT_EQ(pre.payload->updates + post.payload->updates, 0);

    chain->isFeedback = true;
    testing::settle();
    testing::runFrame([&] { chain->updateParameters(track.get(), project.get()); });
    EXPECT_FLOAT_EQ(dryWetOf(pre.slot)->renderedValue(), 0.75f);
    EXPECT_FLOAT_EQ(dryWetOf(post.slot)->renderedValue(), 0.75f);
    EXPECT_EQ(main.payload->updates, 2);
    EXPECT_EQ(post.payload->lastChain, chain.get());
    testing::settle();
}

TEST(ChainTest, EmbeddedChainsUpdateOncePerPath) {
    auto project = Project::create();
    struct Case {
        const char* shape;
        int outerUpdates;
        int innerUpdates;
    };
    for (const Case& row : {Case{"embeds itself", 1, 0}, Case{"embeds a chain that embeds it", 1, 1},
                            Case{"embeds one chain twice", 1, 2}}) {
        CountedSlot outerSlot, innerSlot;
        auto outer = Chain::createWithEffects({outerSlot.slot});
        auto inner = Chain::createWithEffects({innerSlot.slot});
        std::string shape = row.shape;
        if (shape == "embeds itself") {
            outer->videoEffects = Chain::EffectList{outerSlot.slot, embedding(outer)};
        } else if (shape == "embeds a chain that embeds it") {
            outer->videoEffects = Chain::EffectList{outerSlot.slot, embedding(inner)};
            inner->videoEffects = Chain::EffectList{innerSlot.slot, embedding(outer)};
        } else {
            outer->videoEffects = Chain::EffectList{outerSlot.slot, embedding(inner), embedding(inner)};
        }
        testing::settle();
        testing::runFrame([&] { outer->updateParameters(project.get()); });
        EXPECT_EQ(outerSlot.payload->updates, row.outerUpdates) << shape;
        EXPECT_EQ(innerSlot.payload->updates, row.innerUpdates) << shape;
        // Chains that hold each other are released by hand.
        outer->videoEffects = Chain::EffectList{};
        inner->videoEffects = Chain::EffectList{};
        testing::settle();
    }
}

TEST(ChainTest, AChainAlreadyOnThePathDoesNothing) {
    CountedSlot slot;
    auto chain = Chain::createWithEffects({slot.slot});
    auto project = Project::create();
    testing::settle();
    const VisitedChains empty;
    const VisitedChains path(empty, chain->id);
    testing::runFrame([&] { chain->updateParameters(nullptr, project.get(), path); });
    EXPECT_EQ(slot.payload->updates, 0);
    EXPECT_FALSE(chain->renderStateSnapshotManager()->autoPlayChain.load().lock()) << "not even the snapshot steps";
    testing::settle();
}

TEST(ChainTest, ATrackUpdatesItsLiveChainAndTheChainItCrossfadesFrom) {
    auto project = projectWithGlobals();
    CountedSlot liveSlot, previousSlot, idleSlot;
    auto live = Chain::createWithEffects({liveSlot.slot});
    auto previous = Chain::createWithEffects({previousSlot.slot});
    auto idle = Chain::createWithEffects({idleSlot.slot});
    auto track = Track::create();
    track->setModules({live, previous, idle});
    track->setActiveChainIndex(0);
    mapToGlobal(dryWetOf(previousSlot.slot), 2);
    testing::settle();

    testing::runFrame([&] { track->updateRenderValues(project.get(), 0); });
    EXPECT_EQ(liveSlot.payload->updates, 1);
    EXPECT_EQ(liveSlot.payload->lastTrack, track.get());
    EXPECT_EQ(previousSlot.payload->updates + idleSlot.payload->updates, 0);

    testing::runFrame([&] {
        track->previousModule = previous;
        track->transitionState = Track::TransitionState::crossfading;
        track->updateRenderValues(project.get(), 0);
    });
    EXPECT_EQ(previousSlot.payload->updates, 1);
    EXPECT_FLOAT_EQ(dryWetOf(previousSlot.slot)->renderedValue(), 0.75f) << "a mapped value keeps moving";
    EXPECT_EQ(idleSlot.payload->updates, 0);
    testing::runFrame([&] { track->transitionState = Track::TransitionState::idle; });
    testing::settle();
}

// MARK: edits

TEST(ChainTest, InsertingIntoTheMainListCompletesOnTheMainQueue) {
    UndoManager undo;
    auto track = Track::create();
    auto chain = Chain::create();
    track->setModules({chain});
    auto slot = namedSlot("The Glitch Shader Effect", EffectType::layer);
    chain->insertEffect(slot, 5, true, &undo);
    EXPECT_TRUE(chain->videoEffects->empty());
    EXPECT_EQ(undo.undoActionName(), "Add Effect");
    MainQueue::drain();
    EXPECT_EQ(chain->videoEffects.get(), Chain::EffectList{slot});
    EXPECT_EQ(chain->name.get(), "The Glitch Shader Effect");
    EXPECT_EQ(track->trackType.get(), TrackType::layer);
    EXPECT_EQ(track->name.get(), "Glitch");

    // A later insertion into a non-empty chain names nothing.
    chain->insertEffect(namedSlot("Second"), 0, false, &undo);
    MainQueue::drain();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"Second", "The Glitch Shader Effect"}));
    EXPECT_EQ(chain->name.get(), "The Glitch Shader Effect");

    undo.undo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"The Glitch Shader Effect"}));
    EXPECT_EQ(undo.redoActionName(), "Remove Effect");
    undo.redo();
    MainQueue::drain();
    EXPECT_EQ(chain->videoEffects->size(), 2u);
    testing::settle();
}

TEST(ChainTest, FeedbackInsertionClampsAndUndoes) {
    UndoManager undo;
    auto chain = Chain::create();
    chain->preFeedback = Chain::EffectList{namedSlot("A"), namedSlot("B")};
    auto payload = std::make_shared<FakeRendererPayload>("C");
    auto slot = testing::slotWith(Kind::camera, payload);
    chain->insertPreFeedbackEffect(slot, 7, false, &undo);
    EXPECT_EQ(names(chain->preFeedback.get()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(payload->starts, 1);
    EXPECT_EQ(undo.undoActionName(), "Add Pre-Feedback Effect");
    undo.undo();
    EXPECT_EQ(names(chain->preFeedback.get()), (std::vector<std::string>{"A", "B"}));
    undo.redo();
    EXPECT_EQ(names(chain->preFeedback.get()), (std::vector<std::string>{"A", "B", "C"}));

    // Redo puts the slot back where it was, not at the end.
    chain->insertPreFeedbackEffect(namedSlot("D"), 1, false, &undo);
    undo.undo();
    undo.redo();
    EXPECT_EQ(names(chain->preFeedback.get()), (std::vector<std::string>{"A", "D", "B", "C"}));

    chain->insertPostFeedbackEffect(namedSlot("P"), 0, true, &undo);
    EXPECT_EQ(undo.undoActionName(), "Add Post-Feedback Effect");
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"P"}));
    testing::waitForRenderWrites();
    EXPECT_EQ(chain->cachedPreFeedback().size(), 4u);
    testing::settle();
}

class RecordingAnalytics : public AnalyticsClient {
public:
    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name, properties);
    }
    // (effect name, type) of every effect-added event so far.
    std::vector<std::pair<std::string, std::string>> added() {
        AnalyticsManager::shared().flush();
        std::lock_guard lock(mutex);
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& [name, properties] : events)
            if (name == "Effect Added")
                result.emplace_back(std::get<std::string>(properties.at("effect_name")),
                                    std::get<std::string>(properties.at("effect_type")));
        return result;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, AnalyticsProperties>> events;
};

TEST(ChainTest, AddedEffectsAreReportedWithTheirPlacement) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    AnalyticsManager::shared().setClient(analytics);
    auto chain = Chain::create();
    chain->insertEffect(namedSlot("Glow", EffectType::effect), 0, true, nullptr);
    MainQueue::drain();
    chain->insertEffect(namedSlot("Later"), 0, true, nullptr);  // the chain is no longer empty
    MainQueue::drain();
    chain->insertPreFeedbackEffect(namedSlot("Pre"), 0, true, nullptr);
    chain->insertPostFeedbackEffect(namedSlot("Post"), 0, true, nullptr);
    auto layerChain = Chain::create();
    layerChain->insertEffect(namedSlot("Clip", EffectType::layer), 0, false, nullptr);
    MainQueue::drain();
    using Added = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(analytics->added(), (Added{{"Glow", "effect"}, {"Pre", "pre-feedback"}, {"Post", "post-feedback"},
                                         {"Clip", "layer"}}));
    AnalyticsManager::shared().setClient(nullptr);
    testing::settle();
}

TEST(ChainTest, RemovingAFeedbackSlotPutsItBackOnUndo) {
    UndoManager undo;
    auto chain = Chain::create();
    auto b = namedSlot("B");
    chain->postFeedback = Chain::EffectList{namedSlot("A"), b, namedSlot("C")};
    chain->removeEffect(b, &undo);
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(undo.undoActionName(), "Remove Effect");
    undo.undo();
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"A", "B", "C"}));
    undo.redo();
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"A", "C"}));
    testing::settle();
}

TEST(ChainTest, GroupingAndUngroupingUndoEachOther) {
    UndoManager undo;
    auto a = namedSlot("A");
    auto b = namedSlot("B");
    auto group = VideoEffect::createLayer(ISFRenderWrapper::chain(Chain::createWithEffects({a, b})));
    auto chain = Chain::createWithEffects({namedSlot("X"), group, namedSlot("Y")});
    chain->ungroupEffect(group, &undo);
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"X", "A", "B", "Y"}));
    EXPECT_EQ(undo.undoActionName(), "Ungroup Effects");
    undo.undo();
    EXPECT_EQ(chain->videoEffects.get()[1], group);
    EXPECT_EQ(chain->videoEffects->size(), 3u);
    EXPECT_EQ(undo.redoActionName(), "Group Effects");
    undo.redo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"X", "A", "B", "Y"}));

    // Grouping puts the group where the first selected effect was.
    auto y = chain->videoEffects.get()[3];
    auto other = VideoEffect::createLayer(ISFRenderWrapper::chain(Chain::createWithEffects({b, y})));
    chain->groupEffects({b, y}, other, &undo);
    EXPECT_EQ(undo.undoActionName(), "Group Effects");
    EXPECT_EQ(chain->videoEffects.get(), (Chain::EffectList{chain->videoEffects.get()[0], a, other}));
    undo.undo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"X", "A", "B", "Y"}));
    testing::waitForRenderWrites();
    EXPECT_EQ(chain->cachedVideoEffects(), chain->videoEffects.get());

    // A group that is not in the main list, a slot that is no group and a selection that is
    // not in the list change nothing and register nothing.
    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    auto elsewhere = VideoEffect::createLayer(ISFRenderWrapper::chain(Chain::createWithEffects({namedSlot("Z")})));
    chain->ungroupEffect(elsewhere, &untouched);
    chain->ungroupEffect(a, {b}, 0, &untouched);
    chain->groupEffects({namedSlot("Q")}, other, &untouched);
    EXPECT_EQ(chain->videoEffects->size(), 4u);
    EXPECT_FALSE(untouched.canUndo());
    testing::settle();
}

std::shared_ptr<VideoEffect> countingSlot(const std::string& name, std::shared_ptr<FakeRendererPayload>& payload) {
    payload = std::make_shared<FakeRendererPayload>(name);
    // A camera, so that putting it to rest and waking it reach the payload.
    return testing::slotWith(Kind::camera, payload, EffectType::effect);
}

TEST(ChainTest, RemovingAnEffectPutsItToRestAndTakesTheMainListFirst) {
    UndoManager undo;
    std::shared_ptr<FakeRendererPayload> payload;
    auto shared = countingSlot("Shared", payload);
    auto chain = Chain::createWithEffects({namedSlot("A"), shared});
    chain->preFeedback = Chain::EffectList{shared};
    chain->removeEffect(shared, &undo);
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(chain->preFeedback.get(), Chain::EffectList{shared});
    EXPECT_EQ(undo.undoActionName(), "Remove Effect");
    EXPECT_EQ(payload->stops, 1);
    testing::waitForRenderQueue();
    EXPECT_EQ(payload->releases, 1) << "the renderer's GPU scenes are freed on the render queue";

    // Undo puts it back through the insertion, which resumes it.
    undo.undo();
    MainQueue::drain();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "Shared"}));
    EXPECT_EQ(payload->starts, 1);
    EXPECT_EQ(undo.redoActionName(), "Add Effect");

    // A slot that no list holds changes nothing.
    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    chain->removeEffect(namedSlot("Stranger"), &untouched);
    EXPECT_FALSE(untouched.canUndo());
    testing::settle();
}

TEST(ChainTest, PastingInsertsConsecutivelyAndUndoesAsARemoval) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto chain = Chain::createWithEffects({namedSlot("A"), namedSlot("B"), namedSlot("C"), namedSlot("D")});
    chain->pasteEffects({namedSlot("X"), namedSlot("Y"), namedSlot("Z")}, 10, &undo);
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C", "D", "X", "Y", "Z"}));
    EXPECT_EQ(undo.undoActionName(), "Add 3 Effects");
    undo.undo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(undo.redoActionName(), "Remove 3 Effects");
    undo.redo();
    MainQueue::drain();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C", "D", "X", "Y", "Z"}));

    chain->pasteEffects({namedSlot("One")}, 1, &undo);
    EXPECT_EQ(undo.undoActionName(), "Add 1 Effect");
    EXPECT_EQ(chain->videoEffects.get()[1]->name(), "One");
    chain->pasteEffects({namedSlot("First")}, std::nullopt, nullptr);
    EXPECT_EQ(chain->videoEffects->back()->name(), "First");
    chain->pasteEffects({}, 0, &undo);
    EXPECT_EQ(undo.undoActionName(), "Add 1 Effect");
    testing::waitForRenderWrites();
    EXPECT_EQ(chain->cachedVideoEffects(), chain->videoEffects.get());
    testing::settle();
}

TEST(ChainTest, RemovingSeveralEffectsUndoesToTheirOldIndexes) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto b = namedSlot("B");
    auto d = namedSlot("D");
    auto chain = Chain::createWithEffects({namedSlot("A"), b, namedSlot("C"), d, namedSlot("E")});
    chain->removeEffects({d, namedSlot("Stranger"), b}, &undo);
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "C", "E"}));
    EXPECT_EQ(undo.undoActionName(), "Remove 2 Effects");
    undo.undo();
    MainQueue::drain();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(undo.redoActionName(), "Remove 2 Effects");
    undo.redo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "C", "E"}));

    chain->removeEffects({chain->videoEffects.get()[1]}, &undo);
    EXPECT_EQ(undo.undoActionName(), "Remove 1 Effect");
    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    chain->removeEffects({namedSlot("Stranger")}, &untouched);
    EXPECT_FALSE(untouched.canUndo());
    testing::settle();
}

TEST(ChainTest, MovingAnEffectAndUndoingIt) {
    struct Case {
        int64_t from, to;
        std::vector<std::string> moved;
    };
    for (const Case& c : {Case{3, 1, {"A", "D", "B", "C"}}, Case{0, 2, {"B", "C", "A", "D"}},
                          Case{1, 9, {"A", "C", "D", "B"}}}) {
        UndoManager undo;
        undo.setGroupsByEvent(false);
        auto chain = Chain::createWithEffects({namedSlot("A"), namedSlot("B"), namedSlot("C"), namedSlot("D")});
        chain->moveEffect(c.from, c.to, &undo);
        EXPECT_EQ(names(chain->videoEffects.get()), c.moved) << c.from << " to " << c.to;
        EXPECT_EQ(undo.undoActionName(), "Move Effect");
        undo.undo();
        EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C", "D"}));
        undo.redo();
        EXPECT_EQ(names(chain->videoEffects.get()), c.moved);
    }
    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    auto chain = Chain::createWithEffects({namedSlot("A"), namedSlot("B")});
    chain->moveEffect(1, 1, &untouched);
    chain->moveEffect(-1, 0, &untouched);
    chain->moveEffect(2, 0, &untouched);
    EXPECT_FALSE(untouched.canUndo());
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B"}));
    testing::settle();
}

TEST(ChainTest, ReorderingAnEffectByIdentifier) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto a = namedSlot("A");
    auto chain = Chain::createWithEffects({a, namedSlot("B"), namedSlot("C")});
    chain->reorderEffect(a, 2, &undo);
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(undo.undoActionName(), "Reorder Effect");
    undo.undo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"A", "B", "C"}));
    undo.redo();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"B", "C", "A"}));

    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    chain->reorderEffect(a, 2, &untouched);
    chain->reorderEffect(namedSlot("Stranger"), 0, &untouched);
    EXPECT_FALSE(untouched.canUndo());
    testing::settle();
}

TEST(ChainTest, RemovingFeedbackEffectsUndoesThroughTheirInsertions) {
    for (auto list : {Chain::RenderList::preFeedback, Chain::RenderList::postFeedback}) {
        const bool pre = list == Chain::RenderList::preFeedback;
        UndoManager undo;
        undo.setGroupsByEvent(false);
        std::shared_ptr<FakeRendererPayload> payload;
        auto b = countingSlot("B", payload);
        auto chain = Chain::create();
        auto& published = pre ? chain->preFeedback : chain->postFeedback;
        published = Chain::EffectList{namedSlot("A"), b, namedSlot("C")};
        if (pre)
            chain->removePreFeedbackEffect(b, &undo);
        else
            chain->removePostFeedbackEffect(b, &undo);
        EXPECT_EQ(names(published.get()), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(undo.undoActionName(), pre ? "Remove Pre-Feedback Effect" : "Remove Post-Feedback Effect");
        EXPECT_EQ(payload->stops, 1);
        undo.undo();
        EXPECT_EQ(names(published.get()), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(payload->starts, 1);
        EXPECT_EQ(undo.redoActionName(), pre ? "Add Pre-Feedback Effect" : "Add Post-Feedback Effect");
        undo.redo();
        EXPECT_EQ(names(published.get()), (std::vector<std::string>{"A", "C"}));

        // Only its own list is searched.
        UndoManager untouched;
        untouched.setGroupsByEvent(false);
        chain->videoEffects = Chain::EffectList{b};
        if (pre)
            chain->removePreFeedbackEffect(b, &untouched);
        else
            chain->removePostFeedbackEffect(b, &untouched);
        EXPECT_FALSE(untouched.canUndo());
        EXPECT_EQ(chain->videoEffects->size(), 1u);
        testing::settle();
    }
}

TEST(ChainTest, ContainsChainSearchesEveryListAtAnyDepth) {
    auto deepest = Chain::createWithEffects({namedSlot("Deep")});
    auto middle = Chain::createWithEffects({VideoEffect::createLayer(ISFRenderWrapper::chain(deepest))});
    auto chain = Chain::createWithEffects({namedSlot("A")});
    chain->preFeedback = Chain::EffectList{VideoEffect::createLayer(ISFRenderWrapper::chain(middle))};
    EXPECT_TRUE(chain->containsChain(middle->id));
    EXPECT_TRUE(chain->containsChain(deepest->id));
    EXPECT_FALSE(chain->containsChain(chain->id));
    EXPECT_FALSE(chain->containsChain(UUID::random()));
    auto post = Chain::create();
    chain->postFeedback = Chain::EffectList{VideoEffect::createLayer(ISFRenderWrapper::chain(post))};
    EXPECT_TRUE(chain->containsChain(post->id));
    testing::settle();
}

// MARK: chains that would hold themselves

std::shared_ptr<VideoEffect> holding(const std::shared_ptr<Chain>& chain) {
    return VideoEffect::createLayer(ISFRenderWrapper::chain(chain));
}

// A slot that reaches the chain only through a slot nested in a slot and an embedded chain.
std::shared_ptr<VideoEffect> reachingIndirectly(const std::shared_ptr<Chain>& chain) {
    auto middle = Chain::createWithEffects({namedSlot("Between"), holding(chain)});
    return VideoEffect::createEffect(ISFRenderWrapper::effect(holding(middle)));
}

TEST(ChainTest, EveryInsertionRefusesASlotThatWouldMakeTheChainHoldItself) {
    using Insert = std::function<void(Chain&, const std::shared_ptr<VideoEffect>&, UndoManager&)>;
    const std::vector<std::pair<std::string, Insert>> paths{
        {"insert", [](Chain& c, const auto& s, UndoManager& u) { c.insertEffect(s, 0, true, &u); }},
        {"insert pre-feedback", [](Chain& c, const auto& s, UndoManager& u) { c.insertPreFeedbackEffect(s, 0, true, &u); }},
        {"insert post-feedback",
         [](Chain& c, const auto& s, UndoManager& u) { c.insertPostFeedbackEffect(s, 0, true, &u); }},
        {"complete insertion", [](Chain& c, const auto& s, UndoManager&) { c.completeEffectInsertion(s, 0, false); }},
        {"paste", [](Chain& c, const auto& s, UndoManager& u) { c.pasteEffects({s}, 0, &u); }},
        {"group",
         [](Chain& c, const auto& s, UndoManager& u) { c.groupEffects(c.videoEffects.get(), s, &u); }},
        {"ungroup",
         [](Chain& c, const auto& s, UndoManager& u) {
             auto group = holding(Chain::createWithEffects({s}));
             c.videoEffects = Chain::EffectList{group};
             c.ungroupEffect(group, &u);
         }},
        {"merge", [](Chain& c, const auto& s, UndoManager&) { c.mergeChain(*Chain::createWithEffects({s}), false, 0); }},
        {"merge post-feedback",
         [](Chain& c, const auto& s, UndoManager&) {
             auto other = Chain::create();
             other->postFeedback = Chain::EffectList{s};
             c.mergeChain(*other, false, 0);
         }},
        {"preset", [](Chain& c, const auto& s, UndoManager& u) { c.appendChainPreset(*Chain::createWithEffects({s}), &u); }},
        {"preset post-feedback",
         [](Chain& c, const auto& s, UndoManager& u) {
             auto preset = Chain::create();
             preset->postFeedback = Chain::EffectList{s};
             c.appendChainPreset(*preset, &u);
         }},
        {"list primitive",
         [](Chain& c, const auto& s, UndoManager&) { c.insertEffectInList(Chain::RenderList::postFeedback, s, 0); }},
        {"insert several", [](Chain& c, const auto& s, UndoManager&) { c.insertEffects({s}, 0); }},
    };
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<VideoEffect>(const std::shared_ptr<Chain>&)>>>
        slots{{"direct", holding}, {"indirect", reachingIndirectly}};
    for (const auto& [pathName, insert] : paths) {
        for (const auto& [slotName, make] : slots) {
            SCOPED_TRACE(pathName + ", " + slotName);
            UndoManager undo;
            auto chain = Chain::createWithEffects({namedSlot("A")});
            testing::LogCapture log;
            insert(*chain, make(chain), undo);
            MainQueue::drain();
            EXPECT_FALSE(chain->containsChain(chain->id));
            EXPECT_FALSE(log.linesStartingWith("[CHAIN]").empty());
            // Everything else of the edit still happened, and the chain can be written.
            EXPECT_TRUE(chain->dragRepresentation().has_value());
            chain->tearDown();
        }
    }
    // A slot that holds itself is refused as well.
    auto chain = Chain::create();
    auto looping = namedSlot("Loop");
    looping->renderer = ISFRenderWrapper::effect(looping);
    chain->insertEffectInList(Chain::RenderList::videoEffects, looping, 0);
    EXPECT_TRUE(chain->videoEffects->empty());
    looping->renderer = ISFRenderWrapper();
    // An ordinary nested chain still goes in.
    chain->insertEffectInList(Chain::RenderList::videoEffects, holding(Chain::createWithEffects({namedSlot("B")})), 0);
    EXPECT_EQ(chain->videoEffects->size(), 1u);
    testing::settle();
}

TEST(ChainTest, EveryWalkEndsOnAChainThatHoldsItself) {
    // Built by hand past the edits: several slots each holding the chain, one through a slot.
    auto chain = Chain::createWithEffects({namedSlot("A")});
    auto inner = namedSlot("Inner");
    chain->videoEffects = Chain::EffectList{inner, holding(chain), holding(chain),
                                            VideoEffect::createEffect(ISFRenderWrapper::effect(holding(chain)))};
    chain->preFeedback = Chain::EffectList{holding(chain)};
    chain->postFeedback = Chain::EffectList{holding(chain)};

    chain->start();
    EXPECT_TRUE(chain->isRunning());
    chain->stop();
    EXPECT_FALSE(chain->isRunning());
    chain->releaseShaderScenes();
    EXPECT_EQ(chain->chainContainingEffect(inner->id), chain);
    EXPECT_EQ(chain->chainContainingEffect(UUID::random()), nullptr);
    EXPECT_FALSE(chain->containsChain(UUID::random()));
    EXPECT_TRUE(chain->containsChain(chain->id));
    EXPECT_THROW(encodeToJSON(*chain), EncodingError);
    EXPECT_FALSE(chain->dragRepresentation().has_value());
    EXPECT_EQ(chain->deepCopy(), nullptr);
    EXPECT_FALSE(ChainIndexEntries::entries(*chain, "").empty());
    const UUID before = chain->id;
    chain->regenerateIDs();
    EXPECT_NE(chain->id, before);
    chain->tearDown();
    for (const auto& slot : chain->videoEffects.get()) EXPECT_TRUE(slot->renderer->isEmpty());
    chain->videoEffects = Chain::EffectList{};
    chain->preFeedback = Chain::EffectList{};
    chain->postFeedback = Chain::EffectList{};
    testing::settle();
}

TEST(ChainTest, NestingBuiltDeeperThanAFileMayHoldEndsTheWalks) {
    auto top = Chain::createWithEffects({namedSlot("Leaf")});
    for (int level = 0; level < 100; ++level) top = Chain::createWithEffects({holding(top)});
    top->start();
    top->stop();
    EXPECT_EQ(top->chainContainingEffect(UUID::random()), nullptr);
    // Written, it could not be read back.
    EXPECT_THROW(encodeToJSON(*top), EncodingError);
    EXPECT_FALSE(ChainIndexEntries::entries(*top, "").empty());
    top->releaseShaderScenes();
    auto shallow = Chain::createWithEffects({namedSlot("Leaf")});
    for (int level = 0; level < limits::maximumChainNesting - 1; ++level)
        shallow = Chain::createWithEffects({holding(shallow)});
    EXPECT_NE(Chain::fromDragRepresentation(*shallow->dragRepresentation()), nullptr);
    testing::settle();
}

TEST(ChainTest, MergingAChain) {
    auto source = [] {
        auto other = Chain::createWithEffects({namedSlot("M1"), namedSlot("M2")});
        other->name = std::string("Dropped");
        other->preFeedback = Chain::EffectList{namedSlot("Pre")};
        other->postFeedback = Chain::EffectList{namedSlot("Post")};
        other->macros = Chain::MacroList{ChainMacro::create("Theirs")};
        other->enabledMacroCount = 1;
        return other;
    };
    auto empty = Chain::create();
    empty->mergeChain(*source(), false, std::nullopt);
    EXPECT_EQ(names(empty->videoEffects.get()), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(names(empty->postFeedback.get()), (std::vector<std::string>{"Post"}));
    EXPECT_TRUE(empty->preFeedback->empty()) << "pre-feedback effects are not carried over";
    EXPECT_EQ(empty->name.get(), "Dropped");
    EXPECT_EQ(macroNames(*empty), (std::vector<std::string>{"Theirs"}));
    EXPECT_EQ(empty->enabledMacroCount.get(), 1);

    auto full = Chain::createWithEffects({namedSlot("A"), namedSlot("B")});
    full->macros = Chain::MacroList{ChainMacro::create("Mine")};
    full->mergeChain(*source(), false, 1);
    EXPECT_EQ(names(full->videoEffects.get()), (std::vector<std::string>{"A", "M1", "M2", "B"}));
    EXPECT_EQ(full->name.get(), "A");
    EXPECT_EQ(macroNames(*full), (std::vector<std::string>{"Mine"}));

    auto post = Chain::create();
    post->postFeedback = Chain::EffectList{namedSlot("Own")};
    post->mergeChain(*source(), true, 0);
    EXPECT_EQ(names(post->postFeedback.get()), (std::vector<std::string>{"M1", "M2", "Own", "Post"}));
    EXPECT_TRUE(post->videoEffects->empty());
    EXPECT_EQ(post->name.get(), "Chain");
    testing::waitForRenderWrites();
    EXPECT_EQ(post->cachedPostFeedback(), post->postFeedback.get());
    testing::settle();
}

TEST(ChainTest, AppendingAPresetInsertsAfterTheEffects) {
    UndoManager undo;
    auto preset = Chain::createWithEffects({namedSlot("P1"), namedSlot("P2"), namedSlot("P3")});
    preset->name = std::string("Preset");
    preset->postFeedback = Chain::EffectList{namedSlot("Post")};
    preset->macros = Chain::MacroList{ChainMacro::create("Theirs")};

    auto chain = Chain::create();
    EXPECT_EQ(chain->appendChainPreset(*preset, &undo), 3);
    EXPECT_EQ(undo.undoActionName(), "Add Effect");
    EXPECT_EQ(names(chain->postFeedback.get()), (std::vector<std::string>{"Post"}));
    EXPECT_EQ(macroNames(*chain), (std::vector<std::string>{"Theirs"}));
    MainQueue::drain();
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(chain->name.get(), "Preset") << "the preset's name outlasts the insertions' own naming";

    auto full = Chain::createWithEffects({namedSlot("A")});
    full->macros = Chain::MacroList{ChainMacro::create("Mine")};
    EXPECT_EQ(full->appendChainPreset(*preset, nullptr), 4);
    MainQueue::drain();
    EXPECT_EQ(names(full->videoEffects.get()), (std::vector<std::string>{"A", "P1", "P2", "P3"}));
    EXPECT_EQ(full->name.get(), "A");
    EXPECT_EQ(macroNames(*full), (std::vector<std::string>{"Mine"}));
    testing::settle();
}

// MARK: 3-D objects

std::shared_ptr<OpaqueStoredForm> storedObject(const std::string& name) {
    return std::make_shared<OpaqueStoredForm>(json{{"id", UUID::random().uuidString()}, {"name", name}});
}

std::vector<std::string> objectNames(const Chain& chain) {
    std::vector<std::string> result;
    for (const auto& object : chain.scene3DObjects.get()) result.push_back(object->json().at("name"));
    return result;
}

TEST(ChainTest, MovingA3DObjectClampsTheTargetAndUndoes) {
    struct Case {
        int64_t target;
        std::vector<std::string> moved;
    };
    for (const Case& c : {Case{-3, {"B", "A", "C"}}, Case{99, {"A", "C", "B"}}, Case{2, {"A", "C", "B"}}}) {
        UndoManager undo;
        undo.setGroupsByEvent(false);
        auto chain = Chain::create();
        chain->scene3DObjects = Chain::ObjectList{storedObject("A"), storedObject("B"), storedObject("C")};
        UUID b = *chain->scene3DObjects.get()[1]->identifier();
        EXPECT_TRUE(chain->moveScene3DObject(b, c.target, &undo));
        EXPECT_EQ(objectNames(*chain), c.moved) << c.target;
        EXPECT_EQ(undo.undoActionName(), "Move B");
        undo.undo();
        EXPECT_EQ(objectNames(*chain), (std::vector<std::string>{"A", "B", "C"}));
        undo.redo();
        EXPECT_EQ(objectNames(*chain), c.moved);
        testing::waitForRenderWrites();
        EXPECT_EQ(chain->cachedScene3DObjects(), chain->scene3DObjects.get());
    }
    UndoManager untouched;
    untouched.setGroupsByEvent(false);
    auto chain = Chain::create();
    chain->scene3DObjects = Chain::ObjectList{storedObject("A"), storedObject("B")};
    EXPECT_TRUE(chain->moveScene3DObject(*chain->scene3DObjects.get()[1]->identifier(), 1, &untouched));
    EXPECT_FALSE(chain->moveScene3DObject(UUID::random(), 0, &untouched));
    EXPECT_FALSE(untouched.canUndo());
    EXPECT_EQ(objectNames(*chain), (std::vector<std::string>{"A", "B"}));
    testing::settle();
}

TEST(ChainTest, FoldAllEffectsFoldsTheThreeLists) {
    auto chain = Chain::createWithEffects({namedSlot("A")});
    chain->preFeedback = Chain::EffectList{namedSlot("B")};
    chain->postFeedback = Chain::EffectList{namedSlot("C")};
    chain->foldAllEffects();
    for (const Chain::EffectList* list : {&chain->videoEffects.get(), &chain->preFeedback.get(), &chain->postFeedback.get()})
        EXPECT_TRUE(list->front()->isFolded.get());
    testing::settle();
}

TEST(ChainTest, SwitchingOnAndOffWithUndo) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto chain = Chain::create();
    chain->isEnabled = false;
    chain->setEnabled(false, &undo);
    EXPECT_FALSE(undo.canUndo());
    chain->isEnabled = true;
    chain->setEnabled(false, &undo);
    EXPECT_FALSE(chain->cachedIsEnabled());
    EXPECT_EQ(undo.undoActionName(), "Disable Chain");
    undo.undo();
    EXPECT_TRUE(chain->isEnabled.get());
    EXPECT_EQ(undo.redoActionName(), "Enable Chain");
    undo.redo();
    EXPECT_FALSE(chain->isEnabled.get());
}

TEST(ChainTest, ResetToSavedStateAlternatesFiveTimes) {
    UndoManager undo;
    auto chain = Chain::createWithEffects({namedSlot("Saved")});
    chain->trigger->setMap(ParameterSourceData(ParameterSource::midi, 3));
    chain->savedState = encodeToBytes(*chain);
    UUID id = chain->id;
    auto trigger = chain->trigger;
    chain->videoEffects = Chain::EffectList{namedSlot("Edited"), namedSlot("More")};
    chain->name = std::string("Edited");

    EXPECT_TRUE(chain->resetToSavedState(&undo));
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"Saved"}));
    EXPECT_EQ(chain->id, id);
    EXPECT_EQ(chain->trigger, trigger);
    EXPECT_TRUE(chain->trigger->isMapped());
    EXPECT_EQ(undo.undoActionName(), "Reset Chain to Saved State");

    std::vector<std::string> seen;
    for (int step = 0; step < 6; ++step) {
        if (step % 2 == 0) {
            ASSERT_TRUE(undo.canUndo()) << step;
            undo.undo();
        } else {
            ASSERT_TRUE(undo.canRedo()) << step;
            undo.redo();
        }
        seen.push_back(chain->name.get());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Edited", "Saved", "Edited", "Saved", "Edited", "Edited"}));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    testing::settle();
}

TEST(ChainTest, ResetWithoutAReadableSavedStateChangesNothing) {
    UndoManager undo;
    auto chain = Chain::createWithEffects({namedSlot("Live")});
    EXPECT_FALSE(chain->resetToSavedState(&undo));
    chain->savedState = std::string("{\"name\":5}");
    EXPECT_FALSE(chain->resetToSavedState(&undo));
    EXPECT_EQ(names(chain->videoEffects.get()), (std::vector<std::string>{"Live"}));
    EXPECT_FALSE(undo.canUndo());
    testing::settle();
}

TEST(ChainTest, ApplyStateTakesTheSameObjectsAndKeepsIdentity) {
    auto source = Chain::createWithEffects({namedSlot("A")});
    source->macros = Chain::MacroList{ChainMacro::create("M")};
    source->isFeedback = true;
    source->sectionLayoutVersion = 4;
    auto target = Chain::create();
    UUID id = target->id;
    auto trigger = target->trigger;
    target->applyState(*source);
    EXPECT_EQ(target->videoEffects.get(), source->videoEffects.get());
    EXPECT_EQ(target->macros.get(), source->macros.get());
    EXPECT_EQ(target->stateSnapshotManager.get(), source->stateSnapshotManager.get());
    EXPECT_EQ(target->renderStateSnapshotManager(), source->stateSnapshotManager.get());
    EXPECT_EQ(target->sectionLayoutVersion.get(), 4);
    EXPECT_EQ(target->id, id);
    EXPECT_EQ(target->trigger, trigger);
    testing::waitForRenderWrites();
    EXPECT_TRUE(target->cachedIsFeedback());
    EXPECT_EQ(target->cachedMacros(), source->macros.get());
    testing::settle();
}

TEST(ChainTest, ShortEffectNames) {
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"The Glitch Shader Effect", "Glitch"},
        {"ISF Layer", "ISF Layer"},
        {"Neon Edge Bloom", "Neon Edge"},
        {"effect Glow", "effect Glow"},
        {"  Soft   Light  Leak ", "Soft Light"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(Chain::shortEffectName(row.text), row.expected) << row.text;
}

TEST(ChainTest, RemovalOrderIsHighestIndexFirst) {
    auto a = namedSlot("A");
    auto b = namedSlot("B");
    auto c = namedSlot("C");
    auto order = Chain::removalOrder({{1, a}, {4, b}, {2, c}});
    EXPECT_EQ(order[0].second, b);
    EXPECT_EQ(order[1].second, c);
    EXPECT_EQ(order[2].second, a);
}


TEST(ChainTest, ResettingAChainInATrackKeepsItsTrackId) {
    auto track = Track::create();
    auto chain = Chain::createWithEffects({namedSlot("Saved")});
    track->setModules({chain});
    // A saved state never carries the track id: it is not part of the stored form.
    chain->savedState = encodeToBytes(*chain);
    ASSERT_FALSE(nlohmann::json::parse(*chain->savedState).contains("track_id"));
    chain->videoEffects = Chain::EffectList{namedSlot("Edited")};
    ASSERT_TRUE(chain->resetToSavedState(nullptr));
    EXPECT_EQ(chain->trackId, track->id);
    EXPECT_EQ(chain->parentTrack.lock(), track);

    auto other = Chain::create();
    other->trackId = UUID::random();
    chain->applyState(*other);
    EXPECT_EQ(chain->trackId, track->id) << "the id names the track that holds the chain";
    testing::settle();
}

// MARK: snapshot keys after a copy

std::shared_ptr<ChainStateSnapshot> snapshotWith(json parameters, json toggles, json choices) {
    return decodeFromJSON<std::shared_ptr<ChainStateSnapshot>>(
        json{{"id", UUID::random().uuidString()}, {"name", "A"}, {"effectStates", json::object()},
             {"parameterStates", std::move(parameters)}, {"toggleStates", std::move(toggles)},
             {"choiceStates", std::move(choices)}});
}

TEST(ChainTest, DeepCopyMovesSnapshotKeysToTheCopysParameters) {
    auto chain = Chain::createWithEffects({namedSlot("Blur")});
    chain->macros = Chain::MacroList{ChainMacro::create("Drive")};
    const std::string trigger = chain->trigger->id().uuidString();
    const std::string macro = chain->macros.get()[0]->value.get()->id().uuidString();
    const std::string stranger = UUID::random().uuidString();
    chain->stateSnapshotManager.get()->setSlots(
        {snapshotWith({{macro, 0.25}, {macro + ".x", 0.5}, {stranger, 0.75}},
                      {{trigger + ".visible", true}, {trigger, false}},
                      {{macro + ".mode.fast", "2"}, {stranger + ".mode", "1"}}),
         nullptr, snapshotWith(json::object(), json::object(), json::object())});
    testing::waitForRenderWrites();
    std::vector<ParameterIndexEntry> before = ChainIndexEntries::entries(*chain, "");
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(before[0].id.uuidString(), trigger);
    ASSERT_EQ(before[1].id.uuidString(), macro);

    auto copy = chain->deepCopy();
    ASSERT_TRUE(copy);
    std::vector<ParameterIndexEntry> after = ChainIndexEntries::entries(*copy, "");
    ASSERT_EQ(after.size(), before.size());
    const std::string newTrigger = after[0].id.uuidString();
    const std::string newMacro = after[1].id.uuidString();
    ASSERT_NE(newMacro, macro);

    const json stored = encodeToJSON(*copy->stateSnapshotManager.get()->slots()[0]);
    // Parameter keys move only when the whole key is an identifier of the table.
    EXPECT_EQ(stored["parameterStates"], (json{{newMacro, 0.25}, {macro + ".x", 0.5}, {stranger, 0.75}}));
    // Switch and choice keys move by the identifier before their first full stop.
    EXPECT_EQ(stored["toggleStates"], (json{{newTrigger + ".visible", true}, {trigger, false}}));
    EXPECT_EQ(stored["choiceStates"], (json{{newMacro + ".mode.fast", "2"}, {stranger + ".mode", "1"}}));
    EXPECT_EQ(stored["name"], "A");
    EXPECT_FALSE(copy->stateSnapshotManager.get()->slots()[1]);
    testing::waitForRenderWrites();
    EXPECT_EQ(copy->stateSnapshotManager.get()->cachedSlots(), copy->stateSnapshotManager.get()->slots());
    // The original keeps its keys.
    EXPECT_TRUE(chain->stateSnapshotManager.get()->slots()[0]->parameterStates.contains(macro));
    testing::settle();
}

TEST(ChainTest, ACopyThatWalksDifferentlyKeepsTheOriginalsKeys) {
    testing::LogCapture capture;
    auto chain = Chain::create();
    auto copy = Chain::create();
    copy->macros = Chain::MacroList{ChainMacro::create("Extra")};
    const std::string trigger = chain->trigger->id().uuidString();
    copy->stateSnapshotManager.get()->setSlots(
        {snapshotWith(json::object(), {{trigger + ".visible", true}}, json::object())});
    testing::waitForRenderWrites();
    Chain::remapSnapshotKeys(*chain, *copy);
    size_t count = ChainIndexEntries::entries(*chain, "").size();
    size_t copyCount = ChainIndexEntries::entries(*copy, "").size();
    ASSERT_GT(copyCount, count);
    EXPECT_EQ(capture.linesStartingWith("[SNAP3D-DEBUG-REMAP] walk mismatch original=" + std::to_string(count) +
                                        " clone=" + std::to_string(copyCount) +
                                        ", snapshot keys left on the original's parameters")
                  .size(),
              1u);
    EXPECT_TRUE(copy->stateSnapshotManager.get()->slots()[0]->toggleStates.contains(trigger + ".visible"));

    // An empty table changes nothing, not even the render side.
    auto cached = copy->stateSnapshotManager.get()->cachedSlots();
    copy->applySnapshotKeyRemap({});
    testing::waitForRenderWrites();
    EXPECT_EQ(copy->stateSnapshotManager.get()->cachedSlots(), cached);
    testing::settle();
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(ChainTest, WhatReadsAtTheNestingLimitWritesBack) {
    // Each level either embeds a chain in a slot or nests a slot in a slot; both kinds count
    // against the one limit when read, so every mix the reader takes must write again.
    const nlohmann::json leafSlot = parseJSON(R"({"is_enabled":true,"renderer":{"empty":{}}})");
    nlohmann::json chainTemplate = encodeToJSON(*Chain::create());
    auto slotHolding = [](const char* kind, nlohmann::json inner) {
        nlohmann::json slot = parseJSON(R"({"is_enabled":true})");
        slot["renderer"][kind]["_0"] = std::move(inner);
        return slot;
    };
    auto chainWith = [&](nlohmann::json slot) {
        nlohmann::json chain = chainTemplate;
        chain["id"] = UUID::random().uuidString();
        chain["video_effects"] = nlohmann::json::array({std::move(slot)});
        return chain;
    };
    const int limit = limits::maximumChainNesting;
    for (int chainsEvery : {1, 2, 3, limit}) {
        // The top chain is one level; the rest alternate as chainsEvery says.
        nlohmann::json inner = leafSlot;
        for (int level = limit - 1; level >= 1; --level)
            inner = level % chainsEvery == 0 ? slotHolding("chain", chainWith(std::move(inner)))
                                             : slotHolding("effect", std::move(inner));
        nlohmann::json top = chainWith(std::move(inner));
        std::shared_ptr<Chain> chain;
        ASSERT_NO_THROW(chain = decodeFromJSON<std::shared_ptr<Chain>>(top)) << chainsEvery;
        EXPECT_NO_THROW(encodeToJSON(*chain)) << chainsEvery;
    }
    testing::settle();
}

}  // namespace
}  // namespace quillora
