#include "model/chain/ChainFrozenState.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/track/VideoEffect.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using nlohmann::json;
using ExposedParam = ChainFrozenState::ExposedParam;

json slotJSON(const std::string& id) {
    return {{"id", id}, {"is_enabled", true}, {"renderer", {{"empty", json::object()}}}};
}

json storedState() {
    return {
        {"originalVideoEffects",
         {slotJSON("A1A1A1A1-0000-4000-8000-000000000001"), slotJSON("A1A1A1A1-0000-4000-8000-000000000002")}},
        {"originalPreFeedback", json::array()},
        {"originalPostFeedback", {slotJSON("A1A1A1A1-0000-4000-8000-000000000003")}},
        {"frozenShaderPath", "/tmp/shaders/ChainFrozen-1.fs"},
        {"exposedParameters",
         {{{"effectIndex", 1}, {"originalParamName", "amount"}, {"exposedName", "Blur Amount"}, {"isMapped", true}}}},
        {"effectCount", 3}};
}

TEST(ChainFrozenStateTest, StoredFormRoundTrips) {
    ChainFrozenState state = decodeFromJSON<ChainFrozenState>(storedState());
    ASSERT_EQ(state.originalVideoEffects.size(), 2u);
    EXPECT_EQ(state.originalVideoEffects[1]->id.uuidString(), "A1A1A1A1-0000-4000-8000-000000000002");
    EXPECT_TRUE(state.originalPreFeedback.empty());
    ASSERT_EQ(state.originalPostFeedback.size(), 1u);
    EXPECT_EQ(state.frozenShaderPath, "/tmp/shaders/ChainFrozen-1.fs");
    EXPECT_EQ(state.exposedParameters, (std::vector<ExposedParam>{{1, "amount", "Blur Amount", true}}));
    EXPECT_EQ(state.effectCount, 3);

    json written = encodeToJSON(state);
    EXPECT_EQ(written.size(), 6u);
    EXPECT_EQ(written["exposedParameters"], storedState()["exposedParameters"]);
    EXPECT_EQ(written["originalVideoEffects"][0]["id"], "A1A1A1A1-0000-4000-8000-000000000001");
    EXPECT_EQ(encodeToJSON(decodeFromJSON<ChainFrozenState>(written)), written);
    testing::settle();
}

TEST(ChainFrozenStateTest, EveryKeyIsRequiredAndTypedAndAnUnreadableExposedParameterIsLeftOut) {
    for (const char* key : {"originalVideoEffects", "originalPreFeedback", "originalPostFeedback", "frozenShaderPath",
                            "exposedParameters", "effectCount"}) {
        json missing = storedState();
        missing.erase(key);
        EXPECT_THROW(decodeFromJSON<ChainFrozenState>(missing), DecodingError) << key;
    }
    // An exposed parameter that cannot be read is left out; the one beside it stays.
    const json second{{"effectIndex", 0}, {"originalParamName", "mix"}, {"exposedName", "Mix"}, {"isMapped", false}};
    for (const char* key : {"effectIndex", "originalParamName", "exposedName", "isMapped"}) {
        json missing = storedState();
        missing["exposedParameters"][0].erase(key);
        missing["exposedParameters"].push_back(second);
        ChainFrozenState state;
        ASSERT_NO_THROW(state = decodeFromJSON<ChainFrozenState>(missing)) << key;
        EXPECT_EQ(state.exposedParameters, (std::vector<ExposedParam>{{0, "mix", "Mix", false}})) << key;
        EXPECT_EQ(state.originalVideoEffects.size(), 2u) << key;
    }
    json notAList = storedState();
    notAList["exposedParameters"] = json::object();
    EXPECT_THROW(decodeFromJSON<ChainFrozenState>(notAList), DecodingError);
    json wrong = storedState();
    wrong["effectCount"] = "3";
    EXPECT_THROW(decodeFromJSON<ChainFrozenState>(wrong), DecodingError);
    json extra = storedState();
    extra["note"] = "ignored";
    EXPECT_NO_THROW(decodeFromJSON<ChainFrozenState>(extra));
    testing::settle();
}

TEST(ChainFrozenStateTest, ExposedParametersCompareEveryField) {
    ExposedParam param{1, "amount", "Amount", false};
    EXPECT_EQ(param, (ExposedParam{1, "amount", "Amount", false}));
    for (const ExposedParam& other :
         {ExposedParam{2, "amount", "Amount", false}, ExposedParam{1, "mix", "Amount", false},
          ExposedParam{1, "amount", "Mix", false}, ExposedParam{1, "amount", "Amount", true}})
        EXPECT_NE(param, other) << other.effectIndex << other.originalParamName << other.exposedName << other.isMapped;
}

}  // namespace
}  // namespace quillora
