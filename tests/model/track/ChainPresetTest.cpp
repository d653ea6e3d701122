#include "model/track/ChainPreset.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/track/ISFFeedback.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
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
