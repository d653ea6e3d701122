#include "model/track/ChainPreset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/track/ISFFeedback.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/values/FloatValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "tests/support/LogCapture.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

TEST(ChainPresetTest, APresetSharesItsChainsIdentity) {
    auto chain = Chain::create();
    auto preset = ChainPreset::create(chain, true, std::nullopt, false, TrackType::laser);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->id, chain->id);
    EXPECT_EQ(preset->chain(), chain);
    EXPECT_TRUE(preset->isFeedback.get());
    EXPECT_TRUE(preset->lockedEffects.empty());
    EXPECT_FALSE(preset->image);
    EXPECT_FALSE(preset->publishedId.get());
    EXPECT_EQ(*preset, *ChainPreset::create(chain, false, std::nullopt, true, std::nullopt));
    EXPECT_FALSE(ChainPreset::create(nullptr, false, std::nullopt, false, std::nullopt));
}

std::shared_ptr<ChainPreset> savedPreset() {
    auto chain = Chain::createWithEffects({VideoEffect::create(ISFRenderWrapper(), EffectType::effect)});
    chain->name = "Saved";
    auto preset = ChainPreset::create(chain, true, std::nullopt, true, TrackType::camera);
    preset->lockedEffects = {VideoEffect::create(ISFRenderWrapper(), EffectType::effect),
                             VideoEffect::create(ISFRenderWrapper(), EffectType::effect)};
    preset->image = "XQAAAA==";
    preset->publishedId = std::string("published-7");
    preset->parameterMidiMaps = OpaqueStoredForm(
        nlohmann::json::array({"D4D4D4D4-0000-4000-8000-000000000001", {{"channel", 3}}}));
    return preset;
}

TEST(ChainPresetStoredFormTest, ReadsBackWhatItWroteWithANewIdentity) {
    auto preset = savedPreset();
    nlohmann::json stored = encodeToJSON(*preset);
    for (const char* key : {"id", "local_u_r_l", "mods", "remote_data"}) EXPECT_FALSE(stored.contains(key)) << key;

    auto read = decodeFromJSON<std::shared_ptr<ChainPreset>>(stored);
    ASSERT_TRUE(read);
    EXPECT_NE(read->id, preset->id);
    EXPECT_EQ(read->chain()->name.get(), "Saved");
    EXPECT_EQ(read->chain()->videoEffects->size(), 1u);
    EXPECT_EQ(read->lockedEffects.size(), 2u);
    EXPECT_TRUE(read->isFeedback.get());
    EXPECT_TRUE(read->isLayer);
    EXPECT_EQ(read->chainTrackType, TrackType::camera);
    EXPECT_EQ(read->image, preset->image);
    EXPECT_EQ(read->publishedId.get(), preset->publishedId.get());
    EXPECT_EQ(read->parameterMidiMaps, preset->parameterMidiMaps);
    EXPECT_EQ(encodeToJSON(*read), stored);
    testing::settle();
}

TEST(ChainPresetStoredFormTest, OnlyTheChainTheLockedEffectsAndTheFeedbackFlagAreRequired) {
    const nlohmann::json full = encodeToJSON(*savedPreset());
    for (const char* key : {"chain", "locked_effects", "is_feedback"}) {
        for (const nlohmann::json& broken : {nlohmann::json(), nlohmann::json("text")}) {
            nlohmann::json stored = full;
            if (broken.is_null())
                stored.erase(key);
            else
                stored[key] = broken;
            EXPECT_THROW(decodeFromJSON<std::shared_ptr<ChainPreset>>(stored), DecodingError) << key << broken;
        }
    }
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<ChainPreset>>(nlohmann::json::array()), DecodingError);

    // Unreadable optional members read as fresh ones.
    nlohmann::json stored = full;
    stored["is_layer"] = "yes";
    stored["chain_track_type"] = "hologram";
    stored["image"] = 12;
    stored["published_id"] = nlohmann::json::object();
    stored["parameter_midi_maps"] = "none";
    auto read = decodeFromJSON<std::shared_ptr<ChainPreset>>(stored);
    EXPECT_FALSE(read->isLayer);
    EXPECT_FALSE(read->chainTrackType);
    EXPECT_FALSE(read->image);
    EXPECT_FALSE(read->publishedId.get());
    EXPECT_FALSE(read->parameterMidiMaps);
    EXPECT_EQ(read->resolvedTrackType(), TrackType::feedbackLoop);
    testing::settle();
}

TEST(ChainPresetStoredFormTest, AnUnreadableElementIsLeftOutAlone) {
    nlohmann::json stored = encodeToJSON(*savedPreset());
    stored["locked_effects"].insert(stored["locked_effects"].begin() + 1, 42);
    const nlohmann::json goodMap = {{"channel", 3}};
    stored["parameter_midi_maps"] = nlohmann::json::array({"not an id", goodMap,                                  //
                                                           "D4D4D4D4-0000-4000-8000-000000000002", goodMap,       //
                                                           "D4D4D4D4-0000-4000-8000-000000000003", "no map",     //
                                                           "D4D4D4D4-0000-4000-8000-000000000004"});
    testing::LogCapture log;
    auto read = decodeFromJSON<std::shared_ptr<ChainPreset>>(stored);
    EXPECT_EQ(read->lockedEffects.size(), 2u) << "the neighbours of the unreadable effect stay";
    ASSERT_TRUE(read->parameterMidiMaps);
    EXPECT_EQ(read->parameterMidiMaps->json(),
              nlohmann::json::array({"D4D4D4D4-0000-4000-8000-000000000002", goodMap}));
    EXPECT_FALSE(log.linesStartingWith("[STORED] dropped an unreadable element").empty());
    EXPECT_FALSE(log.linesStartingWith("[CHAIN PRESET] left out 3 unreadable").empty());
    testing::settle();
}

TEST(ChainPresetStoredFormTest, AChainIsReadNoDeeperThanTheNestingLimit) {
    // Written by hand: the model refuses to write a chain this deep.
    auto nested = [](int levels) {
        nlohmann::json chain = encodeToJSON(*Chain::create());
        const nlohmann::json slot = encodeToJSON(*VideoEffect::createLayer(ISFRenderWrapper::chain(Chain::create())));
        for (int level = 0; level < levels; ++level) {
            nlohmann::json outer = encodeToJSON(*Chain::create());
            nlohmann::json holder = slot;
            holder["renderer"]["chain"]["_0"] = std::move(chain);
            outer["video_effects"] = nlohmann::json::array({std::move(holder)});
            chain = std::move(outer);
        }
        nlohmann::json stored = encodeToJSON(*savedPreset());
        stored["chain"] = std::move(chain);
        return stored;
    };
    auto depthOf = [](std::shared_ptr<Chain> chain) {
        int depth = 1;
        while (!chain->videoEffects->empty()) {
            chain = chain->videoEffects.get()[0]->renderer.get().nestedChain();
            if (!chain) break;
            ++depth;
        }
        return depth;
    };
    const int limit = limits::maximumChainNesting;
    for (int levels : {limit - 2, limit + 1, 4 * limit}) {
        auto read = decodeFromJSON<std::shared_ptr<ChainPreset>>(nested(levels));
        EXPECT_EQ(depthOf(read->chain()), std::min(levels + 1, limit))
            << levels << ": the slot past the limit is left out, the chains above it stay";
    }
    testing::settle();
}

TEST(ChainPresetTest, ResolvedTrackType) {
    struct Row {
        std::optional<TrackType> stored;
        bool isFeedback;
        bool isLayer;
        TrackType expected;
    };
    const Row rows[] = {
        {TrackType::camera, false, false, TrackType::layer},
        {TrackType::generator, true, false, TrackType::layer},
        {TrackType::pointCloud3d, false, false, TrackType::threeD},
        {TrackType::laser, false, true, TrackType::laser},
        {TrackType::effectBus, true, true, TrackType::effectBus},
        {std::nullopt, true, true, TrackType::feedbackLoop},
        {std::nullopt, false, true, TrackType::layer},
        {std::nullopt, false, false, TrackType::effectBus},
    };
    for (const Row& row : rows) {
        auto preset = ChainPreset::create(Chain::create(), row.isFeedback, std::nullopt, row.isLayer, row.stored);
        EXPECT_EQ(preset->resolvedTrackType(), row.expected)
            << (row.stored ? rawValue(*row.stored) : "none") << " " << row.isFeedback << row.isLayer;
    }
}

std::shared_ptr<Track> runningTrackWithChains(size_t count, int live) {
    auto track = Track::create();
    std::vector<std::shared_ptr<Chain>> chains;
    for (size_t index = 0; index < count; ++index) chains.push_back(Chain::create());
    track->setModules(chains);
    track->selectChain(live);
    track->setRunning(true);
    testing::settle();
    return track;
}

TEST(TrackChainPresetTest, ApplyingReplacesTheChainsWithALiveCopy) {
    auto track = runningTrackWithChains(3, 2);
    auto oldChains = track->modules();
    auto payload = std::make_shared<testing::FakeRendererPayload>();
    auto chain = Chain::createWithEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, payload)});
    chain->name = "Saved";
    auto preset = ChainPreset::create(chain, true, std::nullopt, false, TrackType::effectBus);
    preset->lockedEffects = {VideoEffect::create(ISFRenderWrapper(), EffectType::effect)};

    track->applyChainPreset(*preset);
    testing::settle();

    ASSERT_EQ(track->modules().size(), 1u);
    auto copy = track->modules()[0];
    EXPECT_NE(copy, chain);
    EXPECT_NE(copy->id, chain->id);
    EXPECT_EQ(copy->name.get(), "Saved");
    EXPECT_EQ(copy->sourcePresetId, chain->id);
    EXPECT_EQ(copy->parentTrack.lock(), track);
    EXPECT_FLOAT_EQ(track->feedback()->dryWet()->inputValue(), 0.6f);
    EXPECT_EQ(track->lockedEffects(), preset->lockedEffects) << "the same slots, not copies";
    EXPECT_EQ(track->trackType.get(), TrackType::layer) << "a typed track keeps its type";

    EXPECT_EQ(track->activeChainIndex(), 0);
    EXPECT_EQ(track->activeChainIndexCache.get(), 0);
    EXPECT_EQ(track->activeChainOnMain(), copy);
    EXPECT_EQ(track->activeChainCache().lock(), copy);
    EXPECT_EQ(track->activeChain(), copy.get()) << "the render index names the copy";
    EXPECT_TRUE(copy->isRunning());
    EXPECT_FALSE(chain->isRunning()) << "the preset's own chain is left alone";
    for (const auto& old : oldChains) EXPECT_FALSE(old->isRunning());

    auto plain = ChainPreset::create(Chain::create(), false, std::nullopt, false, std::nullopt);
    track->applyChainPreset(*plain);
    testing::settle();
    EXPECT_FLOAT_EQ(track->feedback()->dryWet()->inputValue(), 0.0f);
    EXPECT_FALSE(copy->isRunning()) << "the replaced copy stops";
}

TEST(TrackChainPresetTest, AnUntypedTrackTakesThePresetsType) {
    struct Row {
        const char* name;
        std::optional<TrackType> stored;
        bool feedbackChain;
        bool isLayer;
        TrackType expected;
    };
    const Row rows[] = {
        {"a source kind gives a layer", TrackType::camera, false, false, TrackType::layer},
        {"a point cloud gives 3-D", TrackType::pointCloud3d, false, false, TrackType::threeD},
        {"any other stored type as it is", TrackType::laser, false, false, TrackType::laser},
        {"else the chain's suggestion", std::nullopt, true, false, TrackType::feedbackLoop},
        {"else the resolved type", std::nullopt, false, true, TrackType::layer},
        {"down to an effect bus", std::nullopt, false, false, TrackType::effectBus},
    };
    for (const Row& row : rows) {
        auto track = runningTrackWithChains(1, 0);
        track->trackType = std::nullopt;
        auto chain = Chain::create();
        chain->isFeedback = row.feedbackChain;
        track->applyChainPreset(*ChainPreset::create(chain, false, std::nullopt, row.isLayer, row.stored));
        testing::settle();
        EXPECT_EQ(track->trackType.get(), row.expected) << row.name;
        EXPECT_EQ(track->cachedTrackType(), row.expected) << row.name;
    }
}

// Typing a live track as a feedback loop sets its feedback amount by the render-side write rule:
// a frame in progress keeps reading the amount it started with.
TEST(TrackChainPresetTest, TypingALiveTrackSetsItsFeedbackAmountByTheWriteRule) {
    auto track = runningTrackWithChains(1, 0);
    track->trackType = std::nullopt;
    testing::settle();
    auto chain = Chain::create();
    chain->isFeedback = true;
    float before = track->feedback()->dryWet()->renderedValue();
    {
        testing::HeldFrame frame;
        track->applyChainPreset(*ChainPreset::create(chain, false, std::nullopt, false, std::nullopt));
        EXPECT_FLOAT_EQ(track->feedback()->dryWet()->renderedValue(), before);
    }
    testing::settle();
    EXPECT_EQ(track->trackType.get(), TrackType::feedbackLoop);
    EXPECT_FLOAT_EQ(track->feedback()->dryWet()->renderedValue(), 0.4f);
}

}  // namespace
}  // namespace quillora
