#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/modulation/MinMaxValue.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/Point2DValue.h"
#include "model/values/TextValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "model/values/TextureValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "tests/model/parameters/ParameterFixtures.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

std::shared_ptr<Parameter> floatParameter(float input, float minimum = 0, float maximum = 1) {
    auto value = FloatValue::create(input);
    value->isfScaling = ISFParamScale{minimum, maximum};
    return Parameter::create("amount", ParameterType::float_, value);
}

const char* storedFloat = R"({"name":"amount","type":0,"value":{"float":{"_0":{"input_value":0.25}}}})";

TEST(ParameterTest, DecodingGivesFreshIdentityAndDefaultFields) {
    const char* stored = R"({"name":"amount","type":0,"display_name":"Amount","hidden":true,"group":"G",
        "isf_float_default":0.5,"isf_bool_default":true,"id":"00000000-0000-0000-0000-000000000001",
        "value":{"float":{"_0":{"input_value":0.25}}}})";
    auto first = decodeFromBytes<std::shared_ptr<Parameter>>(stored);
    auto second = decodeFromBytes<std::shared_ptr<Parameter>>(stored);
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(*first == *second);
    EXPECT_FALSE(first->displayName);
    EXPECT_FALSE(first->isHidden());
    EXPECT_FALSE(first->group);
    EXPECT_FALSE(first->isfFloatDefault);
    EXPECT_FALSE(first->isfBoolDefault);
    EXPECT_EQ(first->value.get<FloatValue>()->parameterName, "amount");
    nlohmann::json again = encodeToJSON(*first);
    std::vector<std::string> keys;
    for (auto it = again.begin(); it != again.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "type", "value"}));
    EXPECT_EQ(again["type"], 0);
    EXPECT_TRUE(again["value"].contains("float"));
}

TEST(ParameterTest, StoredTypeAndValueAreKeptAsTheyAre) {
    auto mismatched =
        decodeFromBytes<std::shared_ptr<Parameter>>(R"({"name":"x","type":0,"value":{"bool":{"_0":{"is_on":true}}}})");
    EXPECT_EQ(mismatched->type, ParameterType::float_);
    EXPECT_EQ(mismatched->value.kind(), ParameterValue::Kind::bool_);
    auto master = decodeFromBytes<std::shared_ptr<Parameter>>(
        R"({"name":"x","type":3,"value":{"float":{"_0":{"input_value":0.25}},"unknown":1}})");
    EXPECT_EQ(master->type, ParameterType::master);
    EXPECT_EQ(master->value.kind(), ParameterValue::Kind::float_);
}

TEST(ParameterTest, MalformedParametersFailAsOneTypeMismatch) {
    const char* malformed[] = {
        R"({"name":"x","type":8,"value":{"float":{"_0":{"input_value":0.25}}}})",
        R"({"type":0,"value":{"float":{"_0":{"input_value":0.25}}}})",
        R"({"name":"x","type":0,"value":{}})",
        R"({"name":"x","type":0,"value":{"float":{"_0":{"input_value":0.25}},"bool":{"_0":{"is_on":true}}}})",
        R"({"name":"x","type":"0","value":{"float":{"_0":{"input_value":0.25}}}})",
    };
    for (const char* json : malformed) {
        try {
            decodeFromBytes<std::shared_ptr<Parameter>>(json);
            ADD_FAILURE() << json;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << json;
            EXPECT_EQ(error.debugDescription(), "Wrong type for Param") << json;
            EXPECT_EQ(error.typeName(), "Parameter") << json;
        }
    }
    // Not an object: the decoder's own error.
    try {
        decodeFromBytes<std::shared_ptr<Parameter>>("[1]");
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.debugDescription(), "Wrong type for Param");
    }
}

TEST(ParameterTest, ValueWithZeroOrSeveralCasesFails) {
    for (const char* json : {R"({})", R"({"float":{"_0":{"input_value":0.1}},"bool":{"_0":{"is_on":true}}})",
                             R"({"Float":{"_0":{"input_value":0.1}}})"}) {
        try {
            decodeFromBytes<ParameterValue>(json);
            ADD_FAILURE() << json;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << json;
            EXPECT_EQ(error.typeName(), "ParameterValue");
        }
    }
}

TEST(ParameterTest, RoundTripKeepsNameTypeAndValue) {
    auto parameter = decodeFromBytes<std::shared_ptr<Parameter>>(storedFloat);
    auto again = decodeFromJSON<std::shared_ptr<Parameter>>(encodeToJSON(*parameter));
    EXPECT_EQ(again->name, "amount");
    EXPECT_EQ(again->type, ParameterType::float_);
    EXPECT_FLOAT_EQ(again->value.get<FloatValue>()->inputValue(), 0.25f);
    auto choice = Parameter::makeSelect("mode", 2, {"A", "B", "C"});
    auto choiceAgain = decodeFromJSON<std::shared_ptr<Parameter>>(encodeToJSON(*choice));
    EXPECT_EQ(choiceAgain->value.get<SelectValue>()->selected(), 2);
    EXPECT_EQ(choiceAgain->value.get<SelectValue>()->options(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(ParameterTest, AShaderParameterListOfEveryKindRoundTrips) {
    nlohmann::json stored = testing::parameterFixture("shader_parameters.json");
    auto parameters = decodeFromJSON<std::vector<std::shared_ptr<Parameter>>>(stored);
    ASSERT_EQ(parameters.size(), 7u);
    const ParameterValue::Kind kinds[] = {ParameterValue::Kind::float_,  ParameterValue::Kind::bool_,
                                          ParameterValue::Kind::select,  ParameterValue::Kind::color,
                                          ParameterValue::Kind::point2d, ParameterValue::Kind::text,
                                          ParameterValue::Kind::texture};
    for (size_t i = 0; i < parameters.size(); ++i) EXPECT_EQ(parameters[i]->value.kind(), kinds[i]) << i;
    EXPECT_FALSE(parameters[6]->displayName);
    EXPECT_FALSE(parameters[6]->isHidden());
    nlohmann::json encoded = encodeToJSON(parameters);
    auto again = decodeFromJSON<std::vector<std::shared_ptr<Parameter>>>(encoded);
    EXPECT_EQ(encodeToJSON(again), encoded);
    EXPECT_FLOAT_EQ(again[4]->value.get<Point2DValue>()->y()->inputValue(), 0.75f);
    EXPECT_EQ(again[5]->value.get<TextValue>()->value.get(), "hello");
    EXPECT_EQ(again[2]->value.get<SelectValue>()->selected(), 2);
    testing::settle();
}

TEST(ParameterTest, ValuesCompareByTheirObjectsIdentity) {
    auto number = FloatValue::create(0.5f);
    ParameterValue a(number);
    ParameterValue b(number);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, ParameterValue(FloatValue::create(0.5f)));
    EXPECT_NE(ParameterValue(BoolValue::create(true)), ParameterValue(FloatValue::create(1)));
}

TEST(ParameterTest, NameReachesOnlyFloatAndBoolValues) {
    auto flag = Parameter::makeBool("on", true);
    EXPECT_EQ(flag->value.get<BoolValue>()->parameterName, "on");
    auto choice = Parameter::makeSelect("mode", 0, {"A"});
    choice->name = "renamed";
    choice->propagateNameToValue();
    EXPECT_EQ(choice->value.get<SelectValue>()->options(), (std::vector<std::string>{"A"}));
}

TEST(ParameterTest, UniformFloatsFollowTheRangeAndStep) {
    struct Case {
        float minimum, maximum, rendered;
        std::optional<float> step;
        float expected;
    };
    const Case cases[] = {
        {0, 1, 0.6f, 0.25f, 0.5f}, {0, 1, 0.6f, std::nullopt, 0.6f}, {0, 1, 0.6f, 0.0f, 0.6f},
        {0, 1, 0.6f, -1.0f, 0.6f}, {-1, 1, 0.3125f, 0.25f, -0.5f},   {0, 10, 0.5f, std::nullopt, 5.0f},
    };
    for (const Case& c : cases) {
        auto parameter = floatParameter(c.rendered, c.minimum, c.maximum);
        parameter->value.get<FloatValue>()->step = c.step;
        auto uniform = parameter->isfUniformValue();
        ASSERT_TRUE(uniform);
        EXPECT_FLOAT_EQ(std::get<float>(*uniform), c.expected) << c.rendered;
    }
}

TEST(ParameterTest, NeutralAndChangedStates) {
    EXPECT_FALSE(floatParameter(0, 2, 2)->isAtNeutralValue());
    EXPECT_TRUE(floatParameter(0.0005f)->isAtNeutralValue());
    auto flag = Parameter::makeBool("on", false);
    EXPECT_FALSE(flag->differsFromDefault());
    flag->value.get<BoolValue>()->setIsOn(true);
    EXPECT_TRUE(flag->differsFromDefault());
    flag->isfBoolDefault = true;
    EXPECT_FALSE(flag->differsFromDefault());
    flag->value.get<BoolValue>()->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    EXPECT_TRUE(flag->differsFromDefault());

    auto number = floatParameter(0.50005f);
    number->isfFloatDefault = 0.5f;
    EXPECT_FALSE(number->differsFromDefault());
    number->value.get<FloatValue>()->setInputValue(0.5002f);
    EXPECT_TRUE(number->differsFromDefault());
    EXPECT_TRUE(floatParameter(0.3f)->differsFromDefault());

    auto texture = Parameter::makeTexture("mask");
    EXPECT_TRUE(texture->isAtNeutralValue());
    EXPECT_FALSE(texture->differsFromDefault());
    EXPECT_FALSE(texture->presetValue());
    EXPECT_FALSE(texture->headerDefaultValue());
    EXPECT_FALSE(texture->isfUniformValue());
    testing::settle();
}

TEST(ParameterTest, PresetValuesApplyOnlyToTheirOwnKind) {
    auto number = floatParameter(0.25f);
    auto preset = number->presetValue();
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->name, "amount");
    EXPECT_EQ(preset->type, ParameterType::float_);
    EXPECT_FLOAT_EQ(std::get<PresetValue::Float>(preset->value.payload).value, 0.25f);
    number->applyPresetValue(PresetValue{PresetValue::Select{3}});
    EXPECT_FLOAT_EQ(number->value.get<FloatValue>()->inputValue(), 0.25f);
    number->applyPresetValue(PresetValue{PresetValue::Float{0.75f}});
    EXPECT_FLOAT_EQ(number->value.get<FloatValue>()->inputValue(), 0.75f);

    auto choice = Parameter::makeSelect("mode", 0, {"A", "B", "C"});
    choice->applyPresetValue(PresetValue{PresetValue::Select{2}});
    EXPECT_EQ(choice->value.get<SelectValue>()->selected(), 2);
    EXPECT_EQ(std::get<PresetValue::Select>(choice->presetValue()->value.payload).value, 2);
    auto texture = Parameter::makeTexture("mask");
    texture->applyPresetValue(PresetValue{PresetValue::Float{0.5f}});
    testing::settle();
}

TEST(ParameterTest, HeaderDefaultsAreInTheInputsUnits) {
    EXPECT_EQ(*floatParameter(0.5f, 0, 10)->headerDefaultValue(), nlohmann::json(5.0f));
    EXPECT_EQ(*Parameter::makeBool("on", true)->headerDefaultValue(), nlohmann::json(true));
    EXPECT_EQ(*Parameter::makeSelect("mode", 1, {"A", "B"})->headerDefaultValue(), nlohmann::json(1));
}

TEST(ParameterTest, IdsAreRenewedAndFound) {
    auto number = floatParameter(0.5f);
    UUID oldParameter = number->id;
    UUID oldValue = number->value.get<FloatValue>()->id();
    UUID oldScale = number->value.get<FloatValue>()->scale()->id;
    EXPECT_TRUE(number->containsValueId(oldValue));
    EXPECT_TRUE(number->containsValueId(oldParameter));
    number->regenerateIds();
    EXPECT_NE(number->id, oldParameter);
    EXPECT_NE(number->value.get<FloatValue>()->id(), oldValue);
    EXPECT_NE(number->value.get<FloatValue>()->scale()->id, oldScale);
    EXPECT_FALSE(number->containsValueId(oldValue));
    EXPECT_EQ(number->valueMappings().size(), 1u);
    EXPECT_TRUE(Parameter::makeTexture("mask")->valueMappings().empty());
}

TEST(ParameterTest, NativeEffectEntriesListMappableKinds) {
    auto number = floatParameter(0.5f);
    auto entries = number->parameterIndexEntries("FX", false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "FX \u2192 amount");
    EXPECT_EQ(entries[0].id, number->value.get<FloatValue>()->id());
    EXPECT_TRUE(Parameter::makeTexture("mask")->parameterIndexEntries("FX", true).empty());
}

std::vector<std::shared_ptr<Parameter>> parametersOf(const char* header) {
    auto doc = isf::ISFDoc::fromSource(std::string("/*") + header + "*/\nvoid main() { gl_FragColor = vec4(0.0); }");
    EXPECT_TRUE(doc->valid()) << (doc->error() ? doc->error()->message : "");
    return Parameter::parametersFromISFInputs(doc->inputs(), {});
}

TEST(ParameterTest, ShaderInputsBecomeParametersInHeaderOrder) {
    auto parameters = parametersOf(R"({"ISFVSN":"2","INPUTS":[
        {"NAME":"inputImage","TYPE":"image"},
        {"NAME":"go","TYPE":"event"},
        {"NAME":"amount","TYPE":"float","DEFAULT":5,"MIN":0,"MAX":10,"LABEL":"Amount"},
        {"NAME":"quarter","TYPE":"float","DEFAULT":0.25,"LABEL":""},
        {"NAME":"on","TYPE":"bool","DEFAULT":true},
        {"NAME":"mode","TYPE":"long","LABELS":["A","B","C"],"VALUES":[0,1,2],"DEFAULT":2},
        {"NAME":"plain","TYPE":"long","VALUES":[0,1],"DEFAULT":1},
        {"NAME":"mask","TYPE":"image","LABEL":"Mask"}
    ]})");
    ASSERT_EQ(parameters.size(), 5u);
    EXPECT_EQ(parameters[0]->name, "amount");
    EXPECT_EQ(parameters[0]->displayName, std::optional<std::string>("Amount"));
    const FloatValue& amount = *parameters[0]->value.get<FloatValue>();
    EXPECT_FLOAT_EQ(amount.inputValue(), 0.5f);
    EXPECT_EQ(amount.isfScaling, (ISFParamScale{0, 10}));
    EXPECT_FLOAT_EQ(parameters[1]->value.get<FloatValue>()->inputValue(), 0.25f);
    EXPECT_FALSE(parameters[1]->displayName);
    EXPECT_TRUE(parameters[2]->value.get<BoolValue>()->isOn());
    EXPECT_EQ(parameters[3]->type, ParameterType::select);
    EXPECT_EQ(parameters[3]->value.get<SelectValue>()->selected(), 2);
    EXPECT_EQ(parameters[4]->name, "mask");
    EXPECT_EQ(parameters[4]->type, ParameterType::texture);
    EXPECT_FALSE(parameters[4]->displayName);
    for (const auto& parameter : parameters) {
        EXPECT_FALSE(parameter->isHidden());
        EXPECT_FALSE(parameter->group);
    }
}

TEST(ParameterTest, SelectDefaultsReplaceTheDeclaredDefault) {
    auto doc = isf::ISFDoc::fromSource(
        "/*{\"ISFVSN\":\"2\",\"INPUTS\":[{\"NAME\":\"mode\",\"TYPE\":\"long\",\"LABELS\":[\"A\",\"B\",\"C\"],"
        "\"DEFAULT\":2}]}*/\nvoid main() { gl_FragColor = vec4(0.0); }");
    auto parameters = Parameter::parametersFromISFInputs(doc->inputs(), {{"mode", 0}});
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0]->value.get<SelectValue>()->selected(), 0);
}

TEST(ParameterTest, PointAndColourInputs) {
    auto parameters = parametersOf(R"({"ISFVSN":"2","INPUTS":[
        {"NAME":"centre","TYPE":"point2D","DEFAULT":[100,50],"MIN":[0,0],"MAX":[200,100]},
        {"NAME":"spot","TYPE":"point2D","DEFAULT":[0.25,0.75],"MIN":[0,0],"MAX":[0,0]},
        {"NAME":"tint","TYPE":"color","DEFAULT":[1,0,0,0.5]}
    ]})");
    ASSERT_EQ(parameters.size(), 3u);
    const Point2DValue& centre = *parameters[0]->value.get<Point2DValue>();
    EXPECT_FLOAT_EQ(centre.x()->inputValue(), 0.5f);
    EXPECT_FLOAT_EQ(centre.y()->inputValue(), 0.5f);
    EXPECT_EQ(centre.x()->isfScaling, (ISFParamScale{0, 200}));
    EXPECT_EQ(centre.y()->isfScaling, (ISFParamScale{0, 100}));
    const Point2DValue& spot = *parameters[1]->value.get<Point2DValue>();
    EXPECT_FLOAT_EQ(spot.x()->inputValue(), 0.25f);
    EXPECT_FLOAT_EQ(spot.y()->inputValue(), 0.75f);
    EXPECT_EQ(spot.y()->isfScaling, (ISFParamScale{0, 1}));
    EXPECT_EQ(parameters[2]->type, ParameterType::color);
    const ColorValue& tint = *parameters[2]->value.get<ColorValue>();
    EXPECT_FLOAT_EQ(tint.s()->inputValue(), 1.0f);
    EXPECT_FLOAT_EQ(tint.v()->inputValue(), 1.0f);
    auto header = parameters[2]->headerDefaultValue();
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, nlohmann::json::parse("[1.0, 0.0, 0.0, 1.0]"));
    EXPECT_EQ(*parameters[0]->headerDefaultValue(), nlohmann::json::parse(R"({"x":100.0,"y":50.0})"));
    testing::settle();
}

TEST(ParameterTest, ColourIdsRenewExceptIntensity) {
    auto colour = Parameter::makeColor("tint", {1, 0, 0, 1});
    const ColorValue& value = *colour->value.get<ColorValue>();
    UUID h = value.h()->id(), s = value.s()->id(), v = value.v()->id(), intensity = value.intensity()->id();
    EXPECT_TRUE(colour->containsValueId(s));
    EXPECT_FALSE(colour->containsValueId(intensity));
    colour->regenerateIds();
    EXPECT_NE(value.h()->id(), h);
    EXPECT_NE(value.s()->id(), s);
    EXPECT_NE(value.v()->id(), v);
    EXPECT_EQ(value.intensity()->id(), intensity);
    EXPECT_EQ(colour->valueMappings().size(), 3u);
    auto point = Parameter::create("p", ParameterType::point2d, Point2DValue::create(0.5f, 0.5f));
    EXPECT_TRUE(point->isAtNeutralValue());
    EXPECT_EQ(point->valueMappings().size(), 2u);
    auto text = Parameter::create("t", ParameterType::text, TextValue::create(""));
    EXPECT_TRUE(text->isAtNeutralValue());
    UUID textId = text->value.get<TextValue>()->id();
    text->regenerateIds();
    EXPECT_NE(text->value.get<TextValue>()->id(), textId);
    text->applyPresetValue(PresetValue{PresetValue::Text{"hello"}});
    EXPECT_EQ(text->value.get<TextValue>()->value.get(), "hello");
    EXPECT_EQ(std::get<PresetValue::Text>(text->presetValue()->value.payload).value, "hello");
    testing::settle();
}

TEST(ParameterTest, PluginEffectsSplitColoursAndPoints) {
    auto colour = Parameter::makeColor("T", {1, 1, 1, 1});
    auto point = Parameter::create("P", ParameterType::point2d, Point2DValue::create(0.5f, 0.5f));
    EXPECT_TRUE(colour->parameterIndexEntries("FX", false).empty());
    auto split = colour->parameterIndexEntries("FX", true);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].path, "FX \u2192 T \u2192 H");
    EXPECT_EQ(split[2].path, "FX \u2192 T \u2192 V");
    auto axes = point->parameterIndexEntries("FX", true);
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(axes[1].path, "FX \u2192 P \u2192 Y");
    EXPECT_EQ(axes[1].id, point->value.get<Point2DValue>()->y()->id());
    testing::settle();
}

TEST(ParameterTest, UnnamedInputsAndEmptyRanges) {
    isf::ISFAttrib::Declaration declaration;
    declaration.type = isf::ISFAttribType::Float;
    declaration.defaultVal = isf::ISFVal::makeFloat(3);
    declaration.minVal = isf::ISFVal::makeFloat(3);
    declaration.maxVal = isf::ISFVal::makeFloat(3);
    auto parameter = Parameter::fromISFInput(isf::ISFAttrib(declaration), {});
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->name, "No name");
    EXPECT_FLOAT_EQ(parameter->value.get<FloatValue>()->inputValue(), 0.0f);
}

}  // namespace
}  // namespace quillora
