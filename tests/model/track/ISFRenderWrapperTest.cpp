#include "model/track/ISFRenderWrapper.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/chain/Chain.h"
#include "model/track/RendererPayloadRegistry.h"
#include "model/track/StoredRendererPayload.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/track/FakeRendererPayload.h"

namespace quillora {
namespace {

using Kind = ISFRenderWrapper::Kind;
using nlohmann::json;

ISFRenderWrapper read(const char* text) { return decodeFromBytes<ISFRenderWrapper>(text); }

TEST(ISFRenderWrapperTest, KindNamesRoundTrip) {
    for (size_t i = 0; i < ISFRenderWrapper::kindCount; ++i) {
        auto kind = static_cast<Kind>(i);
        EXPECT_EQ(ISFRenderWrapper::kindFromName(ISFRenderWrapper::kindName(kind)), kind);
    }
    EXPECT_EQ(ISFRenderWrapper::kindName(Kind::externalVideo), "externalVideo");
    EXPECT_EQ(ISFRenderWrapper::kindFromName("Camera"), std::nullopt);
}

TEST(ISFRenderWrapperTest, NamesOfStoredKinds) {
    struct Row {
        const char* stored;
        const char* name;
    };
    const Row rows[] = {
        {R"({"gif":{"_0":{"id":"5D3C1D8C-6E86-4B8B-8E35-0A1F0C5E9A10"}}})", "GIF"},
        {R"({"text":{"_0":{"text":""}}})", "Text - "},
        {R"({"text":{"_0":{"text":"Hello"}}})", "Text - Hello"},
        {R"({"externalVideo":{"_0":{"name":""}}})", ""},
        {R"({"externalVideo":{"_0":{}}})", "Video"},
        {R"({"image":{"_0":{}}})", "Image"},
        {R"({"textureResizer":{"_0":{}}})", "Track Input Texture"},
        {R"({"scn3d":{"_0":{}}})", "3D System"},
        {R"({"sdf":{"_0":{}}})", "SDF 3D"},
        {R"({"ndi":{"_0":{}}})", "NDI"},
        {R"({"capturer":{"_0":{}}})", "Capturer"},
        {R"({"empty":{}})", "Empty"},
    };
    for (const Row& row : rows) EXPECT_EQ(read(row.stored).name(), row.name) << row.stored;
}

TEST(ISFRenderWrapperTest, NestedSlotAndChainNames) {
    auto inner = VideoEffect::createEffect(read(R"({"isf":{"_0":{"name":"Kaleido"}}})"));
    auto middle = VideoEffect::createEffect(ISFRenderWrapper::effect(inner));
    auto outer = VideoEffect::createEffect(ISFRenderWrapper::effect(middle));
    EXPECT_EQ(outer->name(), "Kaleido");
    middle->nameOverride = std::string("Middle");
    EXPECT_EQ(outer->name(), "Middle");

    auto chain = Chain::create();
    chain->name = std::string("Group");
    EXPECT_EQ(ISFRenderWrapper::chain(chain).name(), "Group");
}

TEST(ISFRenderWrapperTest, EqualityAndHash) {
    UUID shared = UUID::random();
    auto cameraA = ISFRenderWrapper::payload(Kind::camera, std::make_shared<testing::FakeRendererPayload>("A", shared));
    auto cameraB = ISFRenderWrapper::payload(Kind::camera, std::make_shared<testing::FakeRendererPayload>("B", shared));
    EXPECT_EQ(cameraA, cameraB);
    EXPECT_EQ(cameraA.hashRenderer(), cameraB.hashRenderer());
    auto syphon = ISFRenderWrapper::payload(Kind::syphon, std::make_shared<testing::FakeRendererPayload>("A", shared));
    EXPECT_NE(cameraA, syphon);

    // Kinds without an identifier compare the objects themselves.
    auto feedbackA = read(R"({"feedback":{"_0":{"amount":1}}})");
    auto feedbackB = read(R"({"feedback":{"_0":{"amount":1}}})");
    EXPECT_NE(feedbackA, feedbackB);
    EXPECT_EQ(feedbackA, feedbackA);
    // Not even when their stored forms carry the same "id": equal values must hash alike.
    for (const char* kind : {"feedback", "textureResizer"}) {
        std::string text = std::string(R"({")") + kind + R"(":{"_0":{"id":"6B1C2A44-2F0E-4C57-9E3B-1D2C3B4A5F60"}}})";
        auto first = read(text.c_str());
        auto second = read(text.c_str());
        EXPECT_NE(first, second) << kind;
        EXPECT_EQ(first, first) << kind;
    }
    EXPECT_EQ(read(R"({"textureResizer":{"_0":{}}})").hashRenderer(),
              read(R"({"textureResizer":{"_0":{}}})").hashRenderer());
    EXPECT_EQ(ISFRenderWrapper(), ISFRenderWrapper());

    auto slot = VideoEffect::createEffect(ISFRenderWrapper());
    EXPECT_EQ(ISFRenderWrapper::effect(slot), ISFRenderWrapper::effect(slot));
    EXPECT_NE(ISFRenderWrapper::effect(slot), ISFRenderWrapper::effect(VideoEffect::createEffect(ISFRenderWrapper())));
}

TEST(ISFRenderWrapperTest, ReadingNeedsExactlyOneKindKey) {
    EXPECT_EQ(read(R"({"gif":{"_0":{}},"unknown":3})").kind(), Kind::gif);
    EXPECT_EQ(read(R"({"empty":{}})").kind(), Kind::empty);
    for (const char* stored : {R"({})", R"({"unknown":{}})", R"({"gif":{"_0":{}},"image":{"_0":{}}})"}) {
        try {
            read(stored);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << stored;
        }
    }
    EXPECT_THROW(read(R"({"gif":{}})"), DecodingError);     // no payload
    EXPECT_THROW(read(R"({"gif":[1]})"), DecodingError);    // not an object
    EXPECT_THROW(read(R"({"empty":7})"), DecodingError);
}

TEST(ISFRenderWrapperTest, KindsWithoutAReaderAreWrittenBackUnchanged) {
    json stored = json::parse(R"({"gpuEffect":{"_0":{"type":"pixelSort","params":[{"id":"7F6A4E0E-2C1B-4C7B-9E5A-3B2D1C0F9E8D","v":0.25}],"extra":{"nested":[1,2,3]}}}})");
    ISFRenderWrapper renderer = decodeFromJSON<ISFRenderWrapper>(stored);
    EXPECT_EQ(renderer.kind(), Kind::gpuEffect);
    EXPECT_TRUE(std::dynamic_pointer_cast<StoredRendererPayload>(renderer.payloadObject()));
    EXPECT_EQ(encodeToJSON(renderer), stored);
}

TEST(ISFRenderWrapperTest, RegisteredReaderBuildsThePayload) {
    RendererPayloadRegistry::registerReader("ndi", [](const Decoder& decoder) -> std::shared_ptr<RendererPayload> {
        auto name = decoder.container().decode<std::string>("name");
        return std::make_shared<testing::FakeRendererPayload>(name);
    });
    ISFRenderWrapper renderer = read(R"({"ndi":{"_0":{"name":"Studio"}}})");
    RendererPayloadRegistry::unregisterReader("ndi");
    ASSERT_TRUE(std::dynamic_pointer_cast<testing::FakeRendererPayload>(renderer.payloadObject()));
    EXPECT_EQ(renderer.name(), "Studio");
    EXPECT_TRUE(renderer.isLiveInput());
    EXPECT_FALSE(std::dynamic_pointer_cast<testing::FakeRendererPayload>(read(R"({"ndi":{"_0":{}}})").payloadObject()));
}

TEST(ISFRenderWrapperTest, RegeneratingStoredIdentifiersKeepsEverythingElse) {
    ISFRenderWrapper renderer = read(R"({"gif":{"_0":{"id":"5D3C1D8C-6E86-4B8B-8E35-0A1F0C5E9A10","speed":{"id":"5D3C1D8C-6E86-4B8B-8E35-0A1F0C5E9A10","value":2}}}})");
    auto before = renderer.payloadObject()->id();
    renderer.regenerateIDs();
    json after = encodeToJSON(renderer);
    const json& payload = after["gif"]["_0"];
    EXPECT_NE(renderer.payloadObject()->id(), before);
    // The same old identifier gets the same new one wherever it appears under "id".
    EXPECT_EQ(payload["id"], payload["speed"]["id"]);
    EXPECT_EQ(payload["speed"]["value"], 2);
}

}  // namespace
}  // namespace quillora
