#include "model/values/TextureTapEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/project/Project.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"

namespace quillora {
namespace {

class NamedPayload : public RendererPayload {
public:
    explicit NamedPayload(std::string name) : name_(std::move(name)) {}
    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return name_; }
    void encode(Encoder&) const override {}

private:
    std::string name_;
    UUID id_ = UUID::random();
};

class DepthStampPayload : public NamedPayload, public DepthStampPreviewing {
public:
    DepthStampPayload() : NamedPayload("Depth") {}
    UUID depthStampRendererId() const override { return previewId; }
    UUID previewId = UUID::random();
};

std::shared_ptr<VideoEffect> slotNamed(const std::string& name) {
    return VideoEffect::createEffect(
        ISFRenderWrapper::payload(ISFRenderWrapper::Kind::isf, std::make_shared<NamedPayload>(name)));
}

std::shared_ptr<Chain> chainNamed(const std::string& name, Chain::EffectList effects) {
    auto chain = Chain::createWithEffects(std::move(effects));
    chain->name = name;
    return chain;
}

std::vector<std::string> labels(const std::vector<TextureTapEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry.label + (entry.isChain ? " [chain]" : ""));
    return result;
}

TEST(TextureTapEntriesTest, NumbersSlotsAcrossTheListsAFeedbackChainShows) {
    auto chain = chainNamed("Main", {slotNamed("Blur"), slotNamed("Glow")});
    chain->preFeedback = {slotNamed("Warp")};
    chain->postFeedback = {slotNamed("Fade")};

    EXPECT_EQ(labels(TextureTaps::textureTapEntries(*chain, false)),
              (std::vector<std::string>{"1. Blur", "2. Glow"}));
    chain->isFeedback = true;
    EXPECT_EQ(labels(TextureTaps::textureTapEntries(*chain, true)),
              (std::vector<std::string>{"Main (output) [chain]", "Pre 1. Warp", "2. Blur", "3. Glow", "Post 4. Fade"}));
}

TEST(TextureTapEntriesTest, NestedChainsAndDepthStampsAddTheirOwnEntries) {
    auto stamp = std::make_shared<DepthStampPayload>();
    auto stampSlot = VideoEffect::createEffect(ISFRenderWrapper::payload(ISFRenderWrapper::Kind::gpuEffect, stamp));
    auto inner = chainNamed("Inner", {slotNamed("Edge"), stampSlot});
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(inner));
    auto outer = chainNamed("Outer", {holder, slotNamed("Tint")});

    auto entries = TextureTaps::textureTapEntries(*outer, false);
    std::vector<std::string> expected = {"1. " + holder->name(), "Inner (output) [chain]", "1. Edge",
                                         "2. Depth", "2. Depth (preview)", "2. Tint"};
    EXPECT_EQ(labels(entries), expected);
    EXPECT_EQ(entries[4].id, stamp->previewId);
    EXPECT_EQ(entries[1].id, inner->id);
}

TEST(TextureTapEntriesTest, LocationsWalkTracksThenOffscreenChains) {
    auto project = Project::create();
    auto nestedSlot = slotNamed("Edge");
    auto nested = chainNamed("Inner", {nestedSlot});
    auto trackSlot = slotNamed("Blur");
    auto trackChain = chainNamed("Look", {trackSlot, VideoEffect::createEffect(ISFRenderWrapper::chain(nested))});
    auto track = Track::create();
    track->name = "Lights";
    track->setModules({trackChain});
    project->tracks = {track};

    auto deepSlot = slotNamed("Grain");
    auto deep = chainNamed("Deep", {deepSlot});
    auto embedded = chainNamed("Buffer", {VideoEffect::createEffect(ISFRenderWrapper::chain(deep))});
    project->embeddedChains = {embedded};

    struct Case {
        UUID id;
        bool chain;
        std::string label;
    };
    std::vector<Case> cases = {
        {trackSlot->id, false, "Lights › Look › Blur"},
        {nestedSlot->id, false, "Lights › Look › Inner › Edge"},
        {deepSlot->id, false, "Offscreen › Buffer › Deep › Grain"},
        {UUID::random(), false, "Effect (missing)"},
        {trackChain->id, true, "Lights › Look"},
        {nested->id, true, "Lights › Look › Inner"},
        {deep->id, true, "Offscreen › Buffer › Deep"},
        {UUID::random(), true, "Chain (missing)"},
    };
    for (const auto& c : cases) {
        std::string label = c.chain ? TextureTaps::chainLocationLabel(*project, c.id)
                                    : TextureTaps::effectLocationLabel(*project, c.id);
        EXPECT_EQ(label, c.label);
    }
}

TEST(TextureTapEntriesTest, AChainThatHoldsItselfEndsTheWalk) {
    auto chain = chainNamed("Loop", {slotNamed("A")});
    chain->videoEffects = {chain->videoEffects.get()[0], VideoEffect::createEffect(ISFRenderWrapper::chain(chain))};
    EXPECT_EQ(TextureTaps::textureTapEntries(*chain, true).size(), 3u);
    EXPECT_FALSE(TextureTaps::trailToEffect(*chain, UUID::random()));
    EXPECT_FALSE(TextureTaps::trailToChain(*chain, UUID::random()));
}

}  // namespace
}  // namespace quillora
