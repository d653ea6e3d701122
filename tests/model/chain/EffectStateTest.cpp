#include "model/chain/EffectState.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;

json minimal() { return {{"isEnabled", true}, {"mix", 0.5}, {"parameters", json::array()}}; }

TEST(EffectStateTest, OptionalChoicesAreLeftOutWhenUnset) {
    EffectState state = decodeFromJSON<EffectState>(minimal());
    EXPECT_TRUE(state.isEnabled);
    EXPECT_FLOAT_EQ(state.mix, 0.5f);
    EXPECT_FALSE(state.blendMode);
    EXPECT_FALSE(state.mediaSelected);
    EXPECT_FALSE(state.textureSource);
    EXPECT_FALSE(state.blendBlackOut);
    EXPECT_FALSE(state.settings);
    EXPECT_EQ(encodeToJSON(state), minimal());

    json nulls = minimal();
    for (const char* key : {"mediaSelected", "textureSource", "blendMode", "blendBlackOut", "settings"})
        nulls[key] = nullptr;
    EXPECT_EQ(decodeFromJSON<EffectState>(nulls), state);
}

TEST(EffectStateTest, EveryFieldRoundTrips) {
    EffectState state;
    state.isEnabled = false;
    state.mix = 0.25f;
    state.parameters = {{"amount", EffectParameterState::Value::Float{1.0f}},
                        {"center", EffectParameterState::Value::Point2D{0.5f, -1.0f}}};
    state.mediaSelected = 4;
    state.textureSource = TextureSource::chainOutput(UUID::initNameBased(UUID(), "chain"));
    state.blendMode = "multiply";
    state.blendBlackOut = false;
    state.settings = std::map<std::string, std::string>{{"text.font", "Inter"}, {"text.multiline", "false"}};
    json stored = encodeToJSON(state);
    EXPECT_EQ(stored["blendBlackOut"], false) << "a set false is still written";
    EXPECT_EQ(stored["mediaSelected"], 4);
    EXPECT_EQ(decodeFromJSON<EffectState>(stored), state);

    EffectState other = state;
    other.settings->at("text.font") = "Mono";
    EXPECT_NE(other, state);
}

TEST(EffectStateTest, RequiredKeysAndWrongTypesFail) {
    struct Row {
        const char* key;
        json value;  // null erases the key
    };
    for (const Row& row : {
             Row{"isEnabled", nullptr},
             Row{"mix", nullptr},
             Row{"parameters", nullptr},
             Row{"isEnabled", "yes"},
             Row{"mix", "half"},
             Row{"parameters", json::object()},
             Row{"mediaSelected", 1.5},
             Row{"blendMode", 3},
             Row{"settings", {{"text.font", 1}}},
         }) {
        json stored = minimal();
        if (row.value.is_null())
            stored.erase(row.key);
        else
            stored[row.key] = row.value;
        EXPECT_THROW(decodeFromJSON<EffectState>(stored), DecodingError) << row.key << " " << row.value;
    }
    json nullRequired = minimal();
    nullRequired["mix"] = nullptr;
    EXPECT_THROW(decodeFromJSON<EffectState>(nullRequired), DecodingError);
}

}  // namespace
}  // namespace quillora
