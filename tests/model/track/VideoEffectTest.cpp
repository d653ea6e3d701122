#include "model/track/VideoEffect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "platform/coding/StoredLimits.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

using Kind = ISFRenderWrapper::Kind;
using nlohmann::json;

std::string fixture(const char* name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/chain/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::shared_ptr<VideoEffect> read(std::string_view text) { return decodeFromBytes<std::shared_ptr<VideoEffect>>(text); }

void expectSlotError(std::string_view text) {
    try {
        read(text);
        ADD_FAILURE() << text;
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << text;
        EXPECT_EQ(error.debugDescription(), "Wrong type for Video Effect") << text;
    }
}

TEST(VideoEffectTest, AMinimalSlotTakesItsDefaults) {
    auto slot = read(R"({"is_enabled":true,"renderer":{"empty":{}}})");
    EXPECT_EQ(slot->renderType, EffectType::effect);
    EXPECT_FALSE(slot->id.isNil());
    EXPECT_EQ(slot->timeSource.get(), TimeSource::time);
    EXPECT_EQ(slot->timeMultiplier.get(), TimeMultiplier::x4);
    EXPECT_FALSE(slot->isFolded.get());
    EXPECT_TRUE(slot->isEnabled.get());
    EXPECT_EQ(slot->mixer()->blendMode.get(), ISFMixer::BlendMode::max) << "whatever the render type";
    EXPECT_TRUE(slot->mixer()->blackOut()->isOn());
    EXPECT_NE(read(R"({"is_enabled":true,"renderer":{"empty":{}}})")->id, slot->id);
}

TEST(VideoEffectTest, FullFixtureRoundTripsUnchanged) {
    std::string text = fixture("slot_full.json");
    auto slot = read(text);
    EXPECT_EQ(slot->renderType, EffectType::layer);
    EXPECT_FALSE(slot->isEnabled.get());
    EXPECT_FALSE(slot->renderIsEnabled());
    EXPECT_EQ(slot->cachedTimeSource(), TimeSource::audioLow);
    EXPECT_EQ(slot->cachedTimeMultiplier(), TimeMultiplier::x16);
    EXPECT_EQ(slot->name(), "My Tunnel");
    EXPECT_EQ(slot->cachedRenderer(), slot->renderer.get());
    EXPECT_EQ(slot->mixer()->blendMode.get(), ISFMixer::BlendMode::add);
    // The mixer writes its own complete stored form; the rest comes back as it was.
    json stored = encodeToJSON(*slot);
    json expected = json::parse(text);
    EXPECT_EQ(stored["mixer"]["dry_wet"]["id"], expected["mixer"]["dry_wet"]["id"]);
    EXPECT_EQ(stored["mixer"]["blend_mode"], "add");
    stored.erase("mixer");
    expected.erase("mixer");
    EXPECT_EQ(stored, expected);
}

TEST(VideoEffectTest, NewSlotsBlendByRenderTypeWithBlackOutOn) {
    auto layer = VideoEffect::createLayer(ISFRenderWrapper());
    auto effect = VideoEffect::createEffect(ISFRenderWrapper());
    EXPECT_EQ(layer->mixer()->blendMode.get(), ISFMixer::BlendMode::max);
    EXPECT_EQ(effect->mixer()->blendMode.get(), ISFMixer::BlendMode::mix);
    for (const auto& slot : {layer, effect}) {
        EXPECT_TRUE(slot->mixer()->blackOut()->isOn());
        EXPECT_FALSE(slot->mixer()->dryWet()->map());
    }
    auto copy = read(encodeToJSON(*effect).dump());
    EXPECT_EQ(copy->mixer()->blendMode.get(), ISFMixer::BlendMode::mix);
    EXPECT_EQ(copy->mixer()->dryWet()->id(), effect->mixer()->dryWet()->id());
}

TEST(VideoEffectTest, LegacySwitchAndBrokenOptionalKeys) {
    auto legacy = read(R"({"is_enabled":{"is_on":false},"renderer":{"empty":{}},"time_source":"sideways",
                           "time_multiplier":"fast","id":12,"is_folded":"yes","name_override":3,"mixer":[1]})");
    EXPECT_FALSE(legacy->isEnabled.get());
    EXPECT_EQ(legacy->timeSource.get(), TimeSource::time);
    EXPECT_EQ(legacy->timeMultiplier.get(), TimeMultiplier::x4);
    EXPECT_FALSE(legacy->isFolded.get());
    EXPECT_FALSE(legacy->nameOverride.get());
    EXPECT_EQ(legacy->mixer()->blendMode.get(), ISFMixer::BlendMode::max);
    EXPECT_EQ(read(R"({"is_enabled":true,"render_type":"effect","renderer":{"empty":{}},"mixer":{"blend_mode":"add"}})")
                  ->mixer()
                  ->blendMode.get(),
              ISFMixer::BlendMode::max)
        << "a mixer without its dry/wet is unreadable";
}

TEST(VideoEffectTest, BadSlotsFailWithTheSlotError) {
    expectSlotError(R"({"renderer":{"empty":{}}})");
    expectSlotError(R"({"is_enabled":"on","renderer":{"empty":{}}})");
    expectSlotError(R"({"is_enabled":true,"render_type":"source","renderer":{"empty":{}}})");
    expectSlotError(R"({"is_enabled":true})");
    expectSlotError(R"({"is_enabled":true,"renderer":{}})");
    // A nested slot whose own renderer cannot be read fails the outer slot.
    expectSlotError(R"({"is_enabled":true,"renderer":{"effect":{"_0":{"is_enabled":true,"renderer":{"gif":{}}}}}})");
    EXPECT_THROW(read("[]"), DecodingError);
}

TEST(VideoEffectTest, EmptyExpandedGroupsAreNotWritten) {
    auto slot = VideoEffect::createLayer(ISFRenderWrapper());
    json stored = encodeToJSON(*slot);
    EXPECT_FALSE(stored.contains("expanded_parameter_groups"));
    EXPECT_FALSE(stored.contains("name_override"));
    EXPECT_TRUE(read(stored.dump())->expandedParameterGroups->empty());
}

TEST(VideoEffectTest, DisplayNameFallsBackToTheRenderer) {
    auto slot = VideoEffect::createLayer(ISFRenderWrapper());
    slot->nameOverride = std::string();
    EXPECT_EQ(slot->name(), "Empty");
    slot->nameOverride = std::string(" ");
    EXPECT_EQ(slot->name(), " ");
}

TEST(VideoEffectTest, PublishedChangesReachTheRenderSideThroughTheWriteRule) {
    auto slot = VideoEffect::createEffect(ISFRenderWrapper());
    auto payload = std::make_shared<testing::FakeRendererPayload>();
    {
        testing::HeldFrame frame;
        slot->renderer = ISFRenderWrapper::payload(Kind::camera, payload);
        slot->isEnabled = false;
        slot->timeMultiplier = TimeMultiplier::x64;
        EXPECT_TRUE(slot->cachedRenderer().isEmpty());
        EXPECT_TRUE(slot->renderIsEnabled());
        frame.release();
        testing::waitForRenderWrites();
    }
    EXPECT_EQ(slot->cachedRenderer().kind(), Kind::camera);
    EXPECT_FALSE(slot->renderIsEnabled());
    EXPECT_EQ(slot->cachedTimeMultiplier(), TimeMultiplier::x64);

    // Inside the frame the copy is written at once.
    testing::runFrame([&] {
        slot->isEnabled = true;
        EXPECT_TRUE(slot->renderIsEnabled());
    });
}

TEST(VideoEffectTest, LifeCycleFollowsTheRendererKind) {
    auto camera = std::make_shared<testing::FakeRendererPayload>();
    auto video = std::make_shared<testing::FakeRendererPayload>();
    auto image = std::make_shared<testing::FakeRendererPayload>();
    auto cameraSlot = testing::slotWith(Kind::camera, camera);
    auto videoSlot = testing::slotWith(Kind::externalVideo, video);
    auto imageSlot = testing::slotWith(Kind::image, image);
    for (const auto& slot : {cameraSlot, videoSlot, imageSlot}) slot->start();
    EXPECT_EQ(camera->starts, 1);
    EXPECT_EQ(video->starts, 0);  // on the main queue
    MainQueue::drain();
    EXPECT_EQ(video->starts, 1);
    EXPECT_EQ(image->starts, 0);

    auto outer = VideoEffect::createEffect(ISFRenderWrapper::effect(imageSlot));
    outer->releaseShaderScenes();
    EXPECT_EQ(image->releases, 1);
    outer->tearDown();
    EXPECT_EQ(image->tearDowns, 1);
    EXPECT_TRUE(outer->renderer->isEmpty());
    EXPECT_TRUE(imageSlot->renderer->isEmpty());
}

TEST(VideoEffectTest, TearingDownANestedChainReachesAllThreeLists) {
    auto a = std::make_shared<testing::FakeRendererPayload>();
    auto b = std::make_shared<testing::FakeRendererPayload>();
    auto c = std::make_shared<testing::FakeRendererPayload>();
    auto chain = Chain::createWithEffects({testing::slotWith(Kind::gif, a)});
    chain->preFeedback = Chain::EffectList{testing::slotWith(Kind::gif, b)};
    chain->postFeedback = Chain::EffectList{testing::slotWith(Kind::gif, c)};
    auto group = VideoEffect::createLayer(ISFRenderWrapper::chain(chain));
    group->tearDown();
    EXPECT_EQ(a->tearDowns + b->tearDowns + c->tearDowns, 3);
    EXPECT_TRUE(group->renderer->isEmpty());
    testing::settle();
}

TEST(VideoEffectTest, DuplicateSharesNoIdentifier) {
    auto slot = read(fixture("slot_full.json"));
    auto copy = slot->duplicate();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, slot->id);
    EXPECT_FALSE(*copy == *slot);
    json original = encodeToJSON(*slot);
    json copied = encodeToJSON(*copy);
    EXPECT_NE(copied["mixer"]["dry_wet"]["id"], original["mixer"]["dry_wet"]["id"]);
    EXPECT_NE(copied["renderer"]["isf"]["_0"]["params"][0]["id"], original["renderer"]["isf"]["_0"]["params"][0]["id"]);
    EXPECT_EQ(copied["renderer"]["isf"]["_0"]["params"][0]["value"], 0.3);
    EXPECT_EQ(copy->name(), "My Tunnel");
}

// A payload that records its per-frame updates.
class FrameCountingPayload : public testing::FakeRendererPayload {
public:
    void updateRenderValues(Track* track, Project*, Chain* chain) override {
        ++updates;
        lastTrack = track;
        lastChain = chain;
    }
    int updates = 0;
    Track* lastTrack = nullptr;
    Chain* lastChain = nullptr;
};

TEST(VideoEffectTest, UpdateRenderValuesReachesThePayloadOfTheKindsThatChangeByFrame) {
    auto project = Project::create();
    project->modSources().cachedGlobals[2]->setRenderedValue(0.75f);
    auto track = Track::create();
    auto chain = Chain::create();
    const std::set<Kind> updated = {Kind::gif,  Kind::externalVideo, Kind::image,   Kind::text,
                                    Kind::isf,  Kind::gpuEffect,     Kind::capturer};
    for (size_t index = 0; index < ISFRenderWrapper::kindCount; ++index) {
        auto kind = static_cast<Kind>(index);
        if (kind == Kind::effect || kind == Kind::chain || kind == Kind::empty) continue;
        auto payload = std::make_shared<FrameCountingPayload>();
        auto slot = testing::slotWith(kind, payload);
        slot->mixer()->dryWet()->setMap(ParameterSourceData(ParameterSource::global, 2));
        testing::settle();
        testing::runFrame([&] { slot->updateRenderValues(track.get(), project.get(), chain.get()); });
        const auto name = ISFRenderWrapper::kindName(kind);
        EXPECT_FLOAT_EQ(slot->mixer()->dryWet()->renderedValue(), 0.75f) << name;
        EXPECT_EQ(payload->updates, updated.contains(kind) ? 1 : 0) << name;
        if (!payload->updates) continue;
        EXPECT_EQ(payload->lastTrack, track.get()) << name;
        EXPECT_EQ(payload->lastChain, chain.get()) << name;
    }
}

TEST(VideoEffectTest, AnEmbeddedChainUpdatesUnlessItIsOnThePath) {
    auto payload = std::make_shared<FrameCountingPayload>();
    auto embedded = Chain::createWithEffects({testing::slotWith(Kind::isf, payload)});
    auto slot = VideoEffect::createEffect(ISFRenderWrapper::chain(embedded));
    auto project = Project::create();
    testing::settle();
    testing::runFrame([&] { slot->updateRenderValues(nullptr, project.get(), nullptr); });
    EXPECT_EQ(payload->updates, 1);
    EXPECT_EQ(payload->lastChain, embedded.get());

    const VisitedChains empty;
    const VisitedChains path(empty, embedded->id);
    testing::runFrame([&] { slot->updateRenderValues(nullptr, project.get(), nullptr, path); });
    EXPECT_EQ(payload->updates, 1);
    testing::settle();
}

TEST(VideoEffectTest, WalksEndOnASlotThatHoldsItself) {
    auto slot = VideoEffect::createEffect(ISFRenderWrapper());
    slot->renderer = ISFRenderWrapper::effect(VideoEffect::createEffect(ISFRenderWrapper::effect(slot)));
    EXPECT_EQ(slot->name(), "Empty");
    EXPECT_TRUE(slot->mappableParameters().empty());
    slot->start();
    slot->stop();
    slot->releaseShaderScenes();
    EXPECT_FALSE(VideoEffectIndexEntries::entries(*slot, "").empty());
    EXPECT_THROW(encodeToJSON(*slot), EncodingError);
    EXPECT_EQ(slot->duplicate(), nullptr);
    const UUID before = slot->id;
    slot->regenerateIDs();
    EXPECT_NE(slot->id, before);
    slot->tearDown();
    EXPECT_TRUE(slot->renderer->isEmpty());
    testing::settle();
}

TEST(VideoEffectTest, SlotsNestedInSlotsHaveTheChainNestingLimit) {
    // Built from the inside out as text: a value this deep cannot be nested in place.
    auto nestedText = [](int levels) {
        std::string text = R"({"is_enabled":true,"renderer":{"empty":{}}})";
        std::string open;
        std::string close;
        for (int level = 0; level < levels; ++level) {
            open += R"({"is_enabled":true,"renderer":{"effect":{"_0":)";
            close += "}}}";
        }
        return open + text + close;
    };
    auto depthOf = [](std::shared_ptr<VideoEffect> slot) {
        int depth = 0;
        for (; slot && slot->renderer->nestedEffect(); ++depth) slot = slot->renderer->nestedEffect();
        return depth;
    };
    EXPECT_EQ(depthOf(read(nestedText(limits::maximumChainNesting))), limits::maximumChainNesting);
    expectSlotError(nestedText(limits::maximumChainNesting + 1));
    // Readers of values parsed elsewhere (the pasteboard, a project) see no limit on the text.
    const std::string crafted = nestedText(10'000);
    EXPECT_GT(crafted.size(), 400'000u);
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<VideoEffect>>(json::parse(crafted)), DecodingError);
    // Inside a chain the chain's own level counts too; the bad slot drops alone.
    auto chain = decodeFromJSON<std::shared_ptr<Chain>>(
        json::parse(R"({"video_effects":[)" + crafted + "," + nestedText(3) + "]}"));
    ASSERT_EQ(chain->videoEffects->size(), 1u);
    EXPECT_EQ(depthOf(chain->videoEffects.get()[0]), 3);
    testing::settle();
}

TEST(VideoEffectTest, SuggestedTrackType) {
    EXPECT_EQ(VideoEffect::createLayer(ISFRenderWrapper())->suggestedTrackType(), TrackType::layer);
    EXPECT_EQ(VideoEffect::createEffect(ISFRenderWrapper())->suggestedTrackType(), TrackType::effectBus);
    auto sdf = testing::slotWith(Kind::sdf, std::make_shared<testing::FakeRendererPayload>(), EffectType::effect);
    EXPECT_EQ(sdf->suggestedTrackType(), TrackType::threeD);
}

TEST(VideoEffectTest, SwitchAndRenameUndoAndRedo) {
    auto slot = VideoEffect::createEffect(ISFRenderWrapper());
    UndoManager undo;
    undo.setGroupsByEvent(false);
    slot->setEnabled(true, &undo);
    slot->rename(std::nullopt, &undo);
    EXPECT_FALSE(undo.canUndo());

    slot->setEnabled(false, &undo);
    EXPECT_EQ(undo.undoActionName(), "Disable Effect");
    undo.undo();
    EXPECT_TRUE(slot->isEnabled.get());
    undo.redo();
    EXPECT_FALSE(slot->isEnabled.get());

    slot->rename("Glow", &undo);
    slot->rename("Glow", &undo);
    EXPECT_EQ(undo.undoActionName(), "Rename Effect");
    slot->rename(" ", &undo);
    EXPECT_EQ(slot->name(), " ");
    slot->rename("", nullptr);
    EXPECT_EQ(slot->name(), "Empty");
    undo.undo();
    EXPECT_EQ(slot->nameOverride.get(), std::optional<std::string>("Glow"));
    undo.undo();
    EXPECT_EQ(slot->nameOverride.get(), std::nullopt);
    testing::settle();
}

TEST(VideoEffectTest, FlatteningVisitsEmbeddedChainsDepthFirst) {
    auto named = [](const char* name) {
        auto slot = VideoEffect::createEffect(ISFRenderWrapper());
        slot->nameOverride = std::string(name);
        return slot;
    };
    auto e = named("E");
    auto f = named("F");
    auto innerChain = Chain::createWithEffects({e});
    innerChain->postFeedback = Chain::EffectList{f};
    auto c = VideoEffect::createLayer(ISFRenderWrapper::chain(innerChain));
    c->nameOverride = std::string("C");
    auto d = named("D");
    auto outerChain = Chain::createWithEffects({c, d});
    auto a = VideoEffect::createLayer(ISFRenderWrapper::chain(outerChain));
    a->nameOverride = std::string("A");
    auto b = named("B");
    // A chain that holds itself is entered once.
    innerChain->preFeedback = Chain::EffectList{VideoEffect::createLayer(ISFRenderWrapper::chain(innerChain))};

    std::string order;
    for (const auto& slot : VideoEffect::flattenedEffects({a, b}))
        order += slot->nameOverride.get().value_or("(loop)");
    EXPECT_EQ(order, "ACE(loop)FDB");
    innerChain->preFeedback = Chain::EffectList{};
    testing::settle();
}

// A payload whose shader scene holds the given parameters.
class ScenePayload : public testing::FakeRendererPayload, public RendererIndexSource {
public:
    std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const override { return scene; }
    std::vector<std::shared_ptr<Parameter>> scene;
};

TEST(VideoEffectTest, RemovingMacroMappingsClearsOnlyThatMacroAtAnyDepth) {
    auto mapped = [](ParameterSource source, int64_t channel) {
        auto value = FloatValue::create(0.5f);
        value->setMap(ParameterSourceData(source, channel));
        return Parameter::create("amount", ParameterType::float_, value);
    };
    auto floatOf = [](const std::shared_ptr<Parameter>& parameter) { return parameter->value.get<FloatValue>(); };
    auto payload = std::make_shared<ScenePayload>();
    payload->scene = {mapped(ParameterSource::chainMacro, 2), mapped(ParameterSource::chainMacro, 3),
                      mapped(ParameterSource::trackMacro, 2)};
    auto deep = testing::slotWith(Kind::isf, payload);
    deep->mixer()->dryWet()->setMap(ParameterSourceData(ParameterSource::chainMacro, 2));
    auto nested = VideoEffect::createEffect(ISFRenderWrapper::effect(deep));
    auto inner = Chain::create();
    inner->postFeedback = Chain::EffectList{nested};
    auto outer = VideoEffect::createLayer(ISFRenderWrapper::chain(Chain::createWithEffects(
        {VideoEffect::createLayer(ISFRenderWrapper::chain(inner))})));

    outer->removeChainMacroMappings(2);
    EXPECT_FALSE(floatOf(payload->scene[0])->map());
    EXPECT_TRUE(floatOf(payload->scene[1])->map());
    EXPECT_TRUE(floatOf(payload->scene[2])->map());
    EXPECT_FALSE(deep->mixer()->dryWet()->map());
    outer->removeTrackMacroMappings(2);
    EXPECT_FALSE(floatOf(payload->scene[2])->map());
    EXPECT_TRUE(floatOf(payload->scene[1])->map());
    EXPECT_EQ(deep->parameters(), payload->scene);
    testing::settle();
}

TEST(VideoEffectTest, PastedTextIsCappedAndNestingBounded) {
    auto slot = read(fixture("slot_full.json"));
    auto pasted = VideoEffect::fromPastedText(slot->pasteboardText());
    EXPECT_EQ(pasted->id, slot->id);
    EXPECT_EQ(pasted->name(), slot->name());

    std::string padded = slot->pasteboardText();
    padded.insert(padded.size() - 1, std::string(",\"pad\":\"") + std::string(limits::maximumPastedEffectBytes, 'x') + "\"");
    EXPECT_THROW(VideoEffect::fromPastedText(padded), DecodingError);

    std::string deep = R"({"is_enabled":true,"renderer":{"empty":{}}})";
    for (int level = 0; level <= limits::maximumChainNesting; ++level)
        deep = R"({"is_enabled":true,"renderer":{"effect":{"_0":)" + deep + "}}}";
    EXPECT_THROW(VideoEffect::fromPastedText(deep), DecodingError);
    EXPECT_THROW(VideoEffect::fromPastedText("[" + std::string(100'000, '[')), DecodingError);
    testing::settle();
}

TEST(VideoEffectTest, ExpandedGroupsAreReadUpToTheParameterCap) {
    struct Case {
        json groups;
        size_t expected;
    };
    json many = json::array();
    for (size_t i = 0; i < limits::maximumShaderParameters + 10; ++i) many.push_back("g" + std::to_string(i));
    for (const Case& c : {Case{json::array({"a", "b", "a"}), 2}, Case{json::array({"a", 3}), 0}, Case{"a", 0},
                          Case{many, limits::maximumShaderParameters}}) {
        json stored = {{"is_enabled", true}, {"renderer", {{"empty", json::object()}}}, {"expanded_parameter_groups", c.groups}};
        EXPECT_EQ(decodeFromJSON<std::shared_ptr<VideoEffect>>(stored)->expandedParameterGroups->size(), c.expected)
            << c.groups.dump().substr(0, 40);
    }
    testing::settle();
}

TEST(VideoEffectTest, ReleasingAndTearingDownDropTheMixersBlendScenes) {
    using Release = void (VideoEffect::*)();
    for (Release release : {&VideoEffect::releaseShaderScenes, &VideoEffect::tearDown}) {
        auto slot = VideoEffect::createEffect(ISFRenderWrapper());
        // Stands for the blend pass state; only its ownership is looked at.
        auto token = std::make_shared<int>(0);
        slot->mixer()->blendState() =
            std::shared_ptr<ISFMixerBlendState>(token, reinterpret_cast<ISFMixerBlendState*>(token.get()));
        ((*slot).*release)();
        testing::settle();
        EXPECT_EQ(token.use_count(), 1);
    }
}

}  // namespace
}  // namespace quillora
