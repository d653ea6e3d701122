#include "model/vision/VisionState.h"

#include <gtest/gtest.h>

#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

const char* requiredOnly = R"({"enableFace":true,"enableFaceLandmarks":false,"enableHand":true,"enableBody":false,
    "smoothing":0.25,"flipX":true,"mirrorOutput":false,"quality":"medium","isTrackMode":false})";

TEST(VisionStateTest, RequiredKeysAloneReadWithNoneAndWriteBackTheSameNine) {
    VisionState state = decodeFromBytes<VisionState>(requiredOnly);
    EXPECT_TRUE(state.enableFace);
    EXPECT_TRUE(state.enableHand);
    EXPECT_FLOAT_EQ(state.smoothing, 0.25f);
    EXPECT_FALSE(state.trackSourceID || state.textureSource || state.selectedCameraID || state.invertX ||
                 state.target);
    nlohmann::json written = encodeToJSON(state);
    EXPECT_EQ(written, parseJSON(requiredOnly));
}

TEST(VisionStateTest, EveryKeyRoundTripsAndUnknownKeysAreIgnored) {
    VisionState state;
    state.enableBody = true;
    state.isTrackMode = true;
    state.trackSourceID = "not a uuid";
    state.textureSource = TextureSource::chainOutput(UUID::random());
    state.selectedCameraID = "cam-7";
    state.invertX = true;
    state.target = "leftmost";
    nlohmann::json json = encodeToJSON(state);
    json["somethingNew"] = 3;
    EXPECT_EQ(decodeFromJSON<VisionState>(json), state);
}

TEST(VisionStateTest, AMissingRequiredKeyOrAWrongTypeFailsTheRecord) {
    for (const char* key : {"smoothing", "quality", "isTrackMode", "enableFace"}) {
        nlohmann::json json = parseJSON(requiredOnly);
        json.erase(key);
        EXPECT_THROW(decodeFromJSON<VisionState>(json), DecodingError) << key;
    }
    nlohmann::json json = parseJSON(requiredOnly);
    json["flipX"] = "yes";
    EXPECT_THROW(decodeFromJSON<VisionState>(json), DecodingError);
}

TEST(VisionStateTest, ResolvedTextureSource) {
    UUID track = UUID::random();
    VisionState state;
    EXPECT_EQ(state.resolvedTextureSource(), TextureSource::inputTexture());
    state.trackSourceID = "garbage";
    EXPECT_EQ(state.resolvedTextureSource(), TextureSource::inputTexture());
    state.trackSourceID = track.uuidString();
    EXPECT_EQ(state.resolvedTextureSource(), TextureSource::track(track));
    state.textureSource = TextureSource::projectionOutput();
    EXPECT_EQ(state.resolvedTextureSource(), TextureSource::projectionOutput());
}

TEST(VisionStateTest, WhatApplyingARecordSets) {
    struct Row {
        std::optional<bool> invertX;
        bool isTrackMode, flipX, expected;
    };
    // Older records without invertX keep their meaning through flipX.
    const Row rows[] = {
        {std::nullopt, false, false, true}, {std::nullopt, false, true, false}, {std::nullopt, true, true, true},
        {std::nullopt, true, false, false}, {true, false, true, true},          {false, false, false, false},
    };
    for (const Row& row : rows) {
        VisionState state;
        state.invertX = row.invertX;
        state.isTrackMode = row.isTrackMode;
        state.flipX = row.flipX;
        EXPECT_EQ(state.appliedInvertX(), row.expected) << row.isTrackMode << row.flipX;
        // A record the tracker writes without invertX reads back to the tracker's own switch.
        if (!row.invertX) {
            EXPECT_EQ(VisionState::flipXFor(row.isTrackMode, row.expected), row.flipX);
        }
    }

    VisionState state;
    EXPECT_EQ(state.appliedTarget(), VisionState::Target::mostStable);
    state.target = "rightmost";
    EXPECT_EQ(state.appliedTarget(), VisionState::Target::rightmost);
    state.target = "Rightmost";
    EXPECT_EQ(state.appliedTarget(), VisionState::Target::mostStable);

    for (const auto& [quality, high] : {std::pair{"medium", false}, {"high", true}, {"ultra", true}, {"", true}}) {
        state.quality = quality;
        EXPECT_EQ(state.appliesHighQuality(), high) << quality;
    }
}

TEST(VisionStateTest, TheSharedDefaultDiffersFromAFreshRecordOnlyInInvertX) {
    VisionState fresh;
    EXPECT_NE(VisionState::defaultState(), fresh);
    fresh.invertX = false;
    EXPECT_EQ(VisionState::defaultState(), fresh);
}

}  // namespace
}  // namespace quillora
