#include "model/values/TextureValue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/project/Project.h"
#include "model/sources/CaptureDeviceList.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/TextureTapRegistry.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::waitForRenderWrites;

// Stands in for the render engine's registry: counts subscriptions and keeps the call order.
class FakeTapRegistry final : public TextureTapRegistry {
public:
    void subscribeTap(const UUID& id) override {
        counts[id] += 1;
        calls.push_back("+" + id.uuidString().substr(0, 4));
    }
    void unsubscribeTap(const UUID& id) override {
        if (counts[id] > 0) counts[id] -= 1;
        calls.push_back("-" + id.uuidString().substr(0, 4));
    }
    std::map<UUID, int> counts;
    std::vector<std::string> calls;
};

class TextureValueTest : public ::testing::Test {
protected:
    void SetUp() override { TextureTapRegistry::attach(registry); }
    void TearDown() override {
        TextureTapRegistry::attach(nullptr);
        CaptureDeviceList::setProvider(nullptr);
    }
    std::shared_ptr<FakeTapRegistry> registry = std::make_shared<FakeTapRegistry>();
    UUID effect = UUID::random();
};

// Checks, when told, that the value still holds the old selection.
class RecordingDelegate final : public TextureValueDelegate {
public:
    void textureSourceWillChange(const TextureSource& newSource) override {
        told.push_back(newSource);
        if (auto observed = value.lock()) heldWhenTold.push_back(observed->selectedSource());
    }
    std::weak_ptr<TextureValue> value;
    std::vector<TextureSource> told;
    std::vector<TextureSource> heldWhenTold;
};

TEST_F(TextureValueTest, ConstructionSelectsAtOnceOnBothSides) {
    auto value = TextureValue::create(TextureSource::projectionOutput());
    EXPECT_EQ(value->selectedSource(), TextureSource::projectionOutput());
    EXPECT_EQ(value->threadSource(), TextureSource::projectionOutput());
    EXPECT_EQ(TextureValue::create()->selectedSource(), TextureSource::inputTexture());
    EXPECT_NE(TextureValue::create()->id(), TextureValue::create()->id());
}

TEST_F(TextureValueTest, SettingToldTheDelegateFirstAndReachesTheRenderSideByTheWriteRule) {
    auto value = TextureValue::create();
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->value = value;
    value->delegate = delegate;
    int announcements = 0;
    auto connection = value->objectWillChange.connect([&] { ++announcements; });

    {
        testing::HeldFrame frame;  // the posted copy must wait for the frame to end
        value->setSelectedSource(TextureSource::track(effect));
        EXPECT_EQ(value->selectedSource(), TextureSource::track(effect));
        EXPECT_EQ(value->threadSource(), TextureSource::inputTexture());
    }
    waitForRenderWrites();
    EXPECT_EQ(value->threadSource(), TextureSource::track(effect));
    EXPECT_EQ(announcements, 1);
    ASSERT_EQ(delegate->told.size(), 1u);
    EXPECT_EQ(delegate->told[0], TextureSource::track(effect));
    EXPECT_EQ(delegate->heldWhenTold[0], TextureSource::inputTexture());
    connection.disconnect();
}

TEST_F(TextureValueTest, InsideTheRenderPassTheCopyIsWrittenAtOnce) {
    auto value = TextureValue::create();
    runFrame([&] {
        value->setSelectedSource(TextureSource::projectionQuadMask());
        EXPECT_EQ(value->threadSource(), TextureSource::projectionQuadMask());
    });
}

TEST_F(TextureValueTest, SelectedTapsHoldOneSubscriptionPerValue) {
    {
        auto first = TextureValue::create(TextureSource::effectOutput(effect));
        auto second = TextureValue::create();
        second->setSelectedSource(TextureSource::effectOutput(effect));
        EXPECT_EQ(registry->counts[effect], 2);
        first.reset();
        // A posted render write may hold a value last; its subscription ends when that lands.
        testing::waitForRenderWrites();
        EXPECT_EQ(registry->counts[effect], 1);
        second->setSelectedSource(TextureSource::inputTexture());
        EXPECT_EQ(registry->counts[effect], 0);
        second->setSelectedSource(TextureSource::chainOutput(effect));
        EXPECT_EQ(registry->counts[effect], 1);
    }
    testing::waitForRenderWrites();
    EXPECT_EQ(registry->counts[effect], 0);
    EXPECT_EQ(TextureTapRegistry::subscriptionCount(effect), 0);
}

TEST_F(TextureValueTest, ReselectingTheSameTapReleasesBeforeTaking) {
    auto value = TextureValue::create(TextureSource::effectOutput(effect));
    registry->calls.clear();
    value->setSelectedSource(TextureSource::effectOutput(effect));
    std::string tag = effect.uuidString().substr(0, 4);
    EXPECT_EQ(registry->calls, (std::vector<std::string>{"-" + tag, "+" + tag}));
    EXPECT_EQ(registry->counts[effect], 1);
}

TEST_F(TextureValueTest, SubscriptionsTakenBeforeTheRegistryAttachesAreHandedOver) {
    TextureTapRegistry::attach(nullptr);
    auto value = TextureValue::create(TextureSource::chainOutput(effect));
    auto late = std::make_shared<FakeTapRegistry>();
    TextureTapRegistry::attach(late);
    EXPECT_EQ(late->counts[effect], 1);
    value.reset();
    EXPECT_EQ(late->counts[effect], 0);
    // A release without a subscription never reaches the registry.
    TextureTapRegistry::shared().unsubscribeTap(effect);
    EXPECT_EQ(late->calls.size(), 2u);
}

TEST_F(TextureValueTest, DecodesItsSelectionAndTakesTheTap) {
    std::string stored = R"({"selected_source":{"effectOutput":{"_0":")" + effect.uuidString() + R"("}}})";
    auto value = decodeFromBytes<std::shared_ptr<TextureValue>>(stored);
    EXPECT_EQ(value->selectedSource(), TextureSource::effectOutput(effect));
    EXPECT_EQ(value->threadSource(), TextureSource::effectOutput(effect));
    EXPECT_EQ(registry->counts[effect], 1);
    EXPECT_EQ(encodeToJSON(*value), nlohmann::json::parse(stored));
    EXPECT_EQ(encodeToJSON(*TextureValue::create()), nlohmann::json::parse(R"({"selected_source":"inputTexture"})"));
}

TEST_F(TextureValueTest, AnUnreadableSelectionIsATypeMismatchOfTheValue) {
    for (const char* stored : {R"({"tracks":[{"texture":{}}]})", R"({"tracks":[{"texture":{"selected_source":4}}]})"}) {
        try {
            nlohmann::json json = nlohmann::json::parse(stored);
            decodeFromJSON<std::shared_ptr<TextureValue>>(json["tracks"][0]["texture"]);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "TextureValue");
            EXPECT_EQ(error.debugDescription(), "Failed to decode TextureValue");
        }
    }
    try {
        decodeFromBytes<std::shared_ptr<TextureValue>>(R"("inputTexture")");
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.typeName(), "TextureValue");  // the container's own error
    }
}

TEST_F(TextureValueTest, DisplayNamesFollowTheProject) {
    auto project = Project::create();
    auto track = Track::create();
    track->name = "Drums";
    auto chain = Chain::create();
    chain->name = "Glitch";
    auto named = [](const std::string& name) {
        auto slot = VideoEffect::createEffect(ISFRenderWrapper());
        slot->nameOverride = name;
        return slot;
    };
    auto blur = named("Blur");
    auto echo = named("Echo");
    chain->videoEffects = {blur};
    chain->postFeedback = {echo};
    chain->isFeedback = true;
    track->setModules({chain});
    project->tracks = {track};
    auto offscreen = Chain::create();
    offscreen->name = "Kaleido";
    auto mirror = named("Mirror");
    offscreen->videoEffects = {mirror};
    project->embeddedChains = {offscreen};
    waitForRenderWrites();
    CaptureDeviceList::setProvider([] {
        return std::vector<CaptureDeviceList::Device>{{"cam-1", "Desk Camera"}};
    });
    UUID deleted = UUID::random();

    struct Case {
        TextureSource source;
        std::string label;
    };
    const Case cases[] = {
        {TextureSource::track(track->id), "Drums"},
        {TextureSource::track(deleted), "Missing Track"},
        {TextureSource::fluidVolume(track->id), "Drums (3D Fluid)"},
        {TextureSource::fluidVolume(deleted), "Missing Track (3D Fluid)"},
        {TextureSource::embeddedChain(offscreen->id), "Offscreen: Kaleido"},
        {TextureSource::embeddedChain(deleted), "Offscreen (missing)"},
        {TextureSource::cameraDepth("cam-1"), "Depth: Desk Camera"},
        {TextureSource::cameraDepth("cam-9"), "Camera Depth"},
        {TextureSource::effectOutput(blur->id), "Drums \u203A Glitch \u203A Blur"},
        {TextureSource::effectOutput(echo->id), "Drums \u203A Glitch \u203A Echo"},
        {TextureSource::effectOutput(mirror->id), "Offscreen \u203A Kaleido \u203A Mirror"},
        {TextureSource::effectOutput(deleted), "Effect (missing)"},
        {TextureSource::chainOutput(chain->id), "Drums \u203A Glitch"},
        {TextureSource::chainOutput(offscreen->id), "Offscreen \u203A Kaleido"},
        {TextureSource::chainOutput(deleted), "Chain (missing)"},
        {TextureSource::inputTexture(), "Input Texture"},
        {TextureSource::projectionOutput(), "Projection Output"},
        {TextureSource::projectionQuadMask(), "Projection Quad Mask"},
    };
    auto value = TextureValue::create();
    for (const Case& c : cases) {
        value->setSelectedSource(c.source);
        EXPECT_EQ(value->displayName(project.get()), c.label);
    }
    value->setSelectedSource(TextureSource::track(track->id));
    EXPECT_EQ(value->displayName(nullptr), "Missing Track");
    value->setSelectedSource(TextureSource::effectOutput(blur->id));
    EXPECT_EQ(value->displayName(nullptr), "Effect (missing)");
    value->setSelectedSource(TextureSource::embeddedChain(offscreen->id));
    EXPECT_EQ(value->displayName(nullptr), "Offscreen (missing)");
}

}  // namespace
}  // namespace quillora
