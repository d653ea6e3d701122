#include "model/parameters/PresetValue.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/parameters/ParameterPresetValue.h"
#include "model/parameters/Parameter.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/parameters/ParameterFixtures.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(PresetValueTest, EveryCaseRoundTrips) {
    const PresetValue values[] = {
        {PresetValue::Float{0.5f}},           {PresetValue::Bool{true}},
        {PresetValue::Color{1, 0.5f, 0}},     {PresetValue::Select{-3}},
        {PresetValue::Point2D{0.25f, 0.75f}}, {PresetValue::Text{"hello \u2192"}},
    };
    for (const PresetValue& value : values) {
        nlohmann::json stored = encodeToJSON(value);
        PresetValue again = decodeFromJSON<PresetValue>(stored);
        EXPECT_EQ(again.caseName(), value.caseName());
        EXPECT_EQ(encodeToJSON(again), stored) << stored.dump();
    }
    EXPECT_EQ(encodeToJSON(PresetValue{PresetValue::Color{1, 0.5f, 0}}),
              nlohmann::json::parse(R"({"color":{"r":1,"g":0.5,"b":0}})"));
}

TEST(PresetValueTest, MalformedValuesFail) {
    for (const char* json : {R"({"float":{"_0":1},"bool":{"_0":true}})", R"({})", R"({"Float":{"_0":1}})"}) {
        try {
            decodeFromBytes<PresetValue>(json);
            ADD_FAILURE() << json;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << json;
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        }
    }
    EXPECT_THROW(decodeFromBytes<PresetValue>(R"({"select":{"_0":2.5}})"), DecodingError);
    EXPECT_THROW(decodeFromBytes<PresetValue>(R"({"color":{"r":1,"g":0}})"), DecodingError);
    auto extra = decodeFromBytes<PresetValue>(R"({"float":{"_0":1,"x":2},"note":3})");
    EXPECT_FLOAT_EQ(std::get<PresetValue::Float>(extra.payload).value, 1.0f);
}

TEST(PresetValueTest, NamedPresetValuesNeedEveryKey) {
    auto value = decodeFromBytes<ParameterPresetValue>(R"({"name":"amount","type":3,"value":{"float":{"_0":0.5}}})");
    EXPECT_EQ(value.type, ParameterType::master);
    EXPECT_THROW(decodeFromBytes<ParameterPresetValue>(R"({"name":"a","type":9,"value":{"float":{"_0":0.5}}})"),
                 DecodingError);
    EXPECT_THROW(decodeFromBytes<ParameterPresetValue>(R"({"name":"a","value":{"float":{"_0":0.5}}})"), DecodingError);
    ParameterPresetValue half{"amount", ParameterType::float_, {PresetValue::Float{0.5f}}};
    EXPECT_EQ(encodeToJSON(half), nlohmann::json::parse(R"({"name":"amount","type":0,"value":{"float":{"_0":0.5}}})"));
}

TEST(PresetValueTest, SavedPresetValuesSurviveARoundTripThroughTheirParameters) {
    auto parameters =
        decodeFromJSON<std::vector<std::shared_ptr<Parameter>>>(testing::parameterFixture("shader_parameters.json"));
    auto presets = decodeFromJSON<std::vector<ParameterPresetValue>>(testing::parameterFixture("preset_values.json"));
    ASSERT_EQ(presets.size(), 6u);
    for (const ParameterPresetValue& preset : presets)
        for (const auto& parameter : parameters)
            if (parameter->name == preset.name && parameter->type == preset.type)
                parameter->applyPresetValue(preset.value);
    testing::settle();
    // Captured again, every value but the colour's (which is kept as the colour shows) is as stored.
    std::vector<ParameterPresetValue> captured;
    for (const auto& parameter : parameters)
        if (auto value = parameter->presetValue()) captured.push_back(*value);
    ASSERT_EQ(captured.size(), parameters.size() - 1);  // no preset value for the texture
    for (const ParameterPresetValue& value : captured) {
        if (value.type == ParameterType::color) continue;
        bool found = false;
        for (const ParameterPresetValue& preset : presets)
            if (preset.name == value.name) {
                EXPECT_EQ(encodeToJSON(value), encodeToJSON(preset)) << value.name;
                found = true;
            }
        EXPECT_TRUE(found) << value.name;
    }
    nlohmann::json stored = encodeToJSON(presets);
    EXPECT_EQ(encodeToJSON(decodeFromJSON<std::vector<ParameterPresetValue>>(stored)), stored);
}

}  // namespace
}  // namespace quillora
