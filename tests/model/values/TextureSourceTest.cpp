#include "model/values/TextureSource.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

const UUID trackId = *UUID::fromString("0F2A4C6E-8B1D-4E3F-9A5B-7C9D1E3F5A7B");
const UUID chainId = *UUID::fromString("A1B2C3D4-E5F6-4789-8ABC-DEF012345678");

TextureSource read(const char* text) { return decodeFromBytes<TextureSource>(text); }

TEST(TextureSourceTest, ReadsStoredFormsTolerantly) {
    std::string track = trackId.uuidString();
    std::string chain = chainId.uuidString();
    struct Case {
        std::string stored;
        TextureSource expected;
    };
    const Case cases[] = {
        {R"("projectionQuadMask")", TextureSource::projectionQuadMask()},
        {R"("projectionOutput")", TextureSource::projectionOutput()},
        {R"("inputTexture")", TextureSource::inputTexture()},
        {R"("camera")", TextureSource::inputTexture()},
        {R"("anything else")", TextureSource::inputTexture()},
        {R"({"track":{"_0":")" + track + R"("}})", TextureSource::track(trackId)},
        {R"({"trackPosition":{"_0":")" + track + R"("}})", TextureSource::track(trackId)},
        {R"({"embeddedChain":{"_0":")" + chain + R"("},"track":{"_0":")" + track + R"("}})",
         TextureSource::track(trackId)},
        {R"({"track":{"_0":"not a uuid"},"fluidVolume":{"_0":")" + track + R"("}})",
         TextureSource::fluidVolume(trackId)},
        {R"({"embeddedChain":{"_0":7}})", TextureSource::inputTexture()},
        {R"({"embeddedChain":"loose","chainOutput":{"_0":")" + chain + R"("}})", TextureSource::chainOutput(chainId)},
        {R"({"effectOutput":{"_0":")" + chain + R"("}})", TextureSource::effectOutput(chainId)},
        {R"({"cameraDepth":{"_0":"usb-0000:00:14.0-1"}})", TextureSource::cameraDepth("usb-0000:00:14.0-1")},
        {R"({"cameraDepth":{"_0":3}})", TextureSource::inputTexture()},
        {R"({})", TextureSource::inputTexture()},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.stored.c_str()), c.expected) << c.stored;
}

TEST(TextureSourceTest, OtherJSONKindsFailToRead) {
    for (const char* stored : {"42", "true", "[]", "null"}) EXPECT_THROW(read(stored), DecodingError) << stored;
}

TEST(TextureSourceTest, WritesPayloadKindsAsObjectsAndTheOthersAsBareNames) {
    EXPECT_EQ(encodeToJSON(TextureSource::cameraDepth("cam-1")), nlohmann::json::parse(R"({"cameraDepth":{"_0":"cam-1"}})"));
    EXPECT_EQ(encodeToJSON(TextureSource::track(trackId)),
              nlohmann::json::parse(R"({"track":{"_0":")" + trackId.uuidString() + R"("}})"));
    EXPECT_EQ(encodeToJSON(TextureSource::inputTexture()), nlohmann::json("inputTexture"));
    EXPECT_EQ(encodeToJSON(TextureSource::projectionQuadMask()), nlohmann::json("projectionQuadMask"));
}

TEST(TextureSourceTest, EveryKindRoundTrips) {
    const TextureSource sources[] = {
        TextureSource::track(trackId),       TextureSource::fluidVolume(trackId),
        TextureSource::embeddedChain(chainId), TextureSource::cameraDepth("cam"),
        TextureSource::effectOutput(chainId), TextureSource::chainOutput(chainId),
        TextureSource::inputTexture(),        TextureSource::projectionOutput(),
        TextureSource::projectionQuadMask(),
    };
    for (const TextureSource& source : sources)
        EXPECT_EQ(decodeFromJSON<TextureSource>(encodeToJSON(source)), source) << encodeToJSON(source).dump();
}

TEST(TextureSourceTest, EqualityComparesKindAndPayload) {
    EXPECT_EQ(TextureSource::track(trackId), TextureSource::track(trackId));
    EXPECT_NE(TextureSource::track(trackId), TextureSource::fluidVolume(trackId));
    EXPECT_NE(TextureSource::effectOutput(trackId), TextureSource::effectOutput(chainId));
    EXPECT_NE(TextureSource::cameraDepth("a"), TextureSource::cameraDepth("b"));
    EXPECT_EQ(TextureSource::projectionOutput(), TextureSource::projectionOutput());
    EXPECT_NE(TextureSource::projectionOutput(), TextureSource::inputTexture());
}

}  // namespace
}  // namespace quillora
