#include "model/chain/ChainStateSnapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/values/BoolValue.h"
#include "model/values/playlists/RasterImage.h"
#include "platform/coding/JSONCoding.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using nlohmann::json;
using Value = EffectParameterState::Value;

const std::string snapshotId = "5A5A5A5A-0000-4000-8000-000000000001";

json fixture(const char* name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/chain/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

std::shared_ptr<ChainStateSnapshot> read(const json& stored) {
    return decodeFromJSON<std::shared_ptr<ChainStateSnapshot>>(stored);
}

RasterImage image(int width, int height, std::vector<uint8_t> pixels) {
    return RasterImage{width, height, std::move(pixels)};
}

TEST(ChainStateSnapshotTest, AnObjectWithOnlyAnIdTakesTheDefaults) {
    for (const json& stored : {json{{"id", snapshotId}}, json{{"id", snapshotId},
                                                              {"name", nullptr},
                                                              {"effectStates", nullptr},
                                                              {"parameterStates", nullptr},
                                                              {"toggleStates", nullptr},
                                                              {"choiceStates", nullptr},
                                                              {"thumbnailData", nullptr},
                                                              {"trigger", nullptr}}}) {
        auto snapshot = read(stored);
        EXPECT_EQ(snapshot->id.uuidString(), snapshotId);
        EXPECT_EQ(snapshot->name.get(), "");
        EXPECT_TRUE(snapshot->effectStates.empty());
        EXPECT_TRUE(snapshot->parameterStates.empty());
        EXPECT_TRUE(snapshot->toggleStates.empty());
        EXPECT_TRUE(snapshot->choiceStates.empty());
        EXPECT_FALSE(snapshot->thumbnailData());
        EXPECT_FALSE(snapshot->thumbnailImage());
        ASSERT_TRUE(snapshot->trigger());
        EXPECT_FALSE(snapshot->trigger()->isOn());
        EXPECT_TRUE(snapshot->trigger()->isMomentary);
        EXPECT_FALSE(snapshot->lastTriggerState());
    }
}

TEST(ChainStateSnapshotTest, FullFixtureRoundTripsUnchanged) {
    json stored = fixture("snapshot_full.json");
    auto snapshot = read(stored);
    EXPECT_EQ(snapshot->name.get(), "Drop");
    ASSERT_EQ(snapshot->effectStates.size(), 2u);
    const EffectState& first = snapshot->effectStates.at("E1E1E1E1-0000-4000-8000-000000000001");
    EXPECT_FALSE(first.isEnabled);
    EXPECT_FLOAT_EQ(first.mix, 0.75f);
    EXPECT_EQ(first.parameters, (std::vector<EffectParameterState>{{"amount", Value::Float{0.5f}},
                                                                   {"invert", Value::Bool{true}},
                                                                   {"tint", Value::Color{0.25f, 1.0f, 0.5f}},
                                                                   {"shape", Value::Select{3}},
                                                                   {"center", Value::Point2D{-0.5f, 0.125f}}}));
    EXPECT_EQ(first.textureSource, TextureSource::track(*UUID::fromString("7B7B7B7B-0000-4000-8000-000000000002")));
    EXPECT_EQ(first.blendMode, "screen");
    EXPECT_FALSE(snapshot->effectStates.at("E1E1E1E1-0000-4000-8000-000000000002").blendMode);
    EXPECT_EQ(snapshot->parameterStates.at("C3C3C3C3-0000-4000-8000-000000000003"), 0.25f);
    EXPECT_EQ(snapshot->toggleStates.at("C3C3C3C3-0000-4000-8000-000000000004.visible"), false);
    EXPECT_EQ(snapshot->choiceStates.at("C3C3C3C3-0000-4000-8000-000000000005.mode"), "2");
    EXPECT_EQ(snapshot->thumbnailData(), (ChainStateSnapshot::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_FALSE(snapshot->thumbnailImage()) << "a signature alone is no readable image";
    EXPECT_EQ(snapshot->trigger()->id().uuidString(), "7D7D7D7D-0000-4000-8000-000000000006");
    EXPECT_TRUE(snapshot->trigger()->isMomentary) << "the flag is not stored, and a snapshot trigger is momentary";

    EXPECT_EQ(encodeToJSON(*snapshot), stored);
    EXPECT_EQ(encodeToJSON(*read(encodeToJSON(*snapshot))), stored);
}

TEST(ChainStateSnapshotTest, ANewSnapshotWritesEveryMapAndNoAbsentThumbnail) {
    auto snapshot = ChainStateSnapshot::create();
    EXPECT_FALSE(snapshot->id.isNil());
    EXPECT_NE(ChainStateSnapshot::create()->id, snapshot->id);
    EXPECT_TRUE(snapshot->trigger()->isMomentary);
    json stored = encodeToJSON(*snapshot);
    for (const char* key : {"effectStates", "parameterStates", "toggleStates", "choiceStates"})
        EXPECT_EQ(stored[key], json::object()) << key;
    EXPECT_EQ(stored["name"], "");
    EXPECT_TRUE(stored["trigger"].is_object());
    EXPECT_FALSE(stored.contains("thumbnailData"));
    EXPECT_FALSE(stored.contains("lastTriggerState"));
    EXPECT_EQ(stored.size(), 7u);

    // The edge state is not stored: a reloaded trigger that is on counts as a fresh press.
    snapshot->setLastTriggerState(true);
    snapshot->trigger()->setIsOn(true);
    auto reloaded = read(encodeToJSON(*snapshot));
    EXPECT_FALSE(reloaded->lastTriggerState());
    EXPECT_TRUE(reloaded->trigger()->isOn());
}

TEST(ChainStateSnapshotTest, AMalformedEntryIsLeftOutAndItsNeighboursKept) {
    json effect{{"isEnabled", true}, {"mix", 1}, {"parameters", json::array()}};
    json good{{"id", snapshotId},
              {"name", "A"},
              {"effectStates", {{"E", effect}}},
              {"parameterStates", {{"p", 0.25}}},
              {"toggleStates", {{"t", true}}},
              {"choiceStates", {{"c", "one"}}}};
    auto withEffect = [&good](const char* state) {
        json stored = good;
        stored["effectStates"]["F"] = json::parse(state);
        return stored;
    };
    auto with = [&good](const char* table, const char* key, json value) {
        json stored = good;
        stored[table][key] = std::move(value);
        return stored;
    };
    struct Row {
        const char* what;
        json stored;
    };
    for (const Row& row : {
             Row{"parameter value not a number", with("parameterStates", "k", "x")},
             Row{"toggle not a bool", with("toggleStates", "k", 1)},
             Row{"choice not text", with("choiceStates", "k", 2)},
             Row{"effect state without mix", withEffect(R"({"isEnabled": true, "parameters": []})")},
             Row{"effect state that is no object", withEffect("[1]")},
         }) {
        testing::LogCapture log;
        std::shared_ptr<ChainStateSnapshot> snapshot;
        ASSERT_NO_THROW(snapshot = read(row.stored)) << row.what;
        EXPECT_EQ(snapshot->id.uuidString(), snapshotId) << row.what;
        EXPECT_EQ(snapshot->name.get(), "A") << row.what;
        EXPECT_EQ(snapshot->effectStates.size(), 1u) << row.what;
        EXPECT_TRUE(snapshot->effectStates.contains("E")) << row.what;
        EXPECT_EQ(snapshot->parameterStates, (ChainStateSnapshot::ParameterStates{{"p", 0.25f}})) << row.what;
        EXPECT_EQ(snapshot->toggleStates, (ChainStateSnapshot::ToggleStates{{"t", true}})) << row.what;
        EXPECT_EQ(snapshot->choiceStates, (ChainStateSnapshot::ChoiceStates{{"c", "one"}})) << row.what;
        EXPECT_EQ(log.linesStartingWith("[STORED] dropped an unreadable element").size(), 1u) << row.what;
    }

    // Inside an effect state, one unreadable parameter state is left out.
    auto parameters = read(withEffect(R"({"isEnabled": true, "mix": 1, "parameters": [
                     {"name": "a", "value": {"float": {"_0": 1}, "bool": {"_0": true}}},
                     {"name": "b", "value": {"float": {"_0": 0.5}}}]})"));
    ASSERT_TRUE(parameters->effectStates.contains("F"));
    ASSERT_EQ(parameters->effectStates.at("F").parameters.size(), 1u);
    EXPECT_EQ(parameters->effectStates.at("F").parameters[0].name, "b");

    // Keys of the wrong kind fall back to their defaults.
    struct Fallback {
        const char* what;
        const char* key;
        json value;
    };
    for (const Fallback& row : {
             Fallback{"name not text", "name", 4},
             Fallback{"states not a table", "parameterStates", json::array({1})},
             Fallback{"thumbnail not Base64", "thumbnailData", "not base64!"},
             Fallback{"trigger not a value", "trigger", true},
         }) {
        json stored = good;
        stored[row.key] = row.value;
        std::shared_ptr<ChainStateSnapshot> snapshot;
        ASSERT_NO_THROW(snapshot = read(stored)) << row.what;
        EXPECT_EQ(snapshot->effectStates.size(), 1u) << row.what;
        EXPECT_FALSE(snapshot->thumbnailData()) << row.what;
        EXPECT_FALSE(snapshot->trigger()->isOn()) << row.what;
        EXPECT_TRUE(snapshot->trigger()->isMomentary) << row.what;
    }

    // Without a readable id, or as no object at all, there is no snapshot.
    for (const Row& row : {
             Row{"no id", {{"name", "A"}}},
             Row{"null id", {{"id", nullptr}}},
             Row{"id not a UUID", {{"id", "snapshot-1"}}},
             Row{"not an object", json::array({snapshotId})},
         })
        EXPECT_THROW(read(row.stored), DecodingError) << row.what;
    EXPECT_NO_THROW(read({{"id", snapshotId}, {"effectStates", {{"E", effect}}}, {"unknown", 1}}));
}

TEST(ChainStateSnapshotTest, ThumbnailsAreKeptAsPNG) {
    // Premultiplied pixels: opaque red, half-transparent green, transparent.
    RasterImage picture = image(3, 1, {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0});
    auto snapshot = ChainStateSnapshot::create();
    int announcements = 0;
    auto connection = snapshot->objectWillChange.connect([&] { ++announcements; });
    snapshot->setThumbnail(picture);
    EXPECT_EQ(announcements, 1);
    ASSERT_TRUE(snapshot->thumbnailData());
    EXPECT_EQ(snapshot->thumbnailData(), ChainStateSnapshot::pngData(picture));
    EXPECT_EQ((std::vector<uint8_t>(snapshot->thumbnailData()->begin(), snapshot->thumbnailData()->begin() + 4)),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));

    std::optional<RasterImage> back = read(encodeToJSON(*snapshot))->thumbnailImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 1);
    EXPECT_EQ(back->pixels, picture.pixels);

    // Images that give no PNG leave the thumbnail as it was and announce nothing.
    auto kept = snapshot->thumbnailData();
    for (const RasterImage& unusable : {RasterImage{}, image(2, 2, {1, 2, 3, 4}), image(0, 5, {})}) {
        EXPECT_FALSE(ChainStateSnapshot::pngData(unusable));
        snapshot->setThumbnail(unusable);
        EXPECT_EQ(snapshot->thumbnailData(), kept);
    }
    EXPECT_EQ(announcements, 1);
    connection.disconnect();
}

TEST(ChainStateSnapshotTest, RemappingMovesKeysNamedByTheTable) {
    const std::string a = "AAAAAAAA-0000-4000-8000-000000000001";
    const std::string b = "BBBBBBBB-0000-4000-8000-000000000002";
    const std::string other = "CCCCCCCC-0000-4000-8000-000000000003";
    auto snapshot = ChainStateSnapshot::create({{a, EffectState{}}}, {{a, 0.25f}, {a + ".x", 0.5f}, {other, 0.75f}},
                                               {{a + ".visible", true}, {a, false}, {other + ".visible", true}},
                                               {{a + ".mode", "2"}, {b + ".mode", "1"}, {other + ".mode.fast", "3"}});

    snapshot->remapKeys({{a, b}});
    // Parameters move only as whole keys; switches and choices by the text before the first full stop.
    EXPECT_EQ(snapshot->parameterStates,
              (ChainStateSnapshot::ParameterStates{{b, 0.25f}, {a + ".x", 0.5f}, {other, 0.75f}}));
    EXPECT_EQ(snapshot->toggleStates,
              (ChainStateSnapshot::ToggleStates{{b + ".visible", true}, {a, false}, {other + ".visible", true}}));
    // Two keys that meet keep the value met first (keys are visited in order).
    EXPECT_EQ(snapshot->choiceStates,
              (ChainStateSnapshot::ChoiceStates{{b + ".mode", "2"}, {other + ".mode.fast", "3"}}));
    EXPECT_TRUE(snapshot->effectStates.contains(a)) << "effect states keep their slot ids";
}

}  // namespace
}  // namespace quillora
