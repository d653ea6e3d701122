#include "model/parameters/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/modulation/LFOSlave.h"
#include "model/modulation/LaserLFO.h"
#include "model/modulation/LoopRecorder.h"
#include "model/modulation/MinMaxValue.h"
#include "model/modulation/Sequencer.h"
#include "model/parameters/Parameter.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueRenderer.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "model/values/TextValue.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

std::shared_ptr<Parameter> floatParameter(float input) {
    return Parameter::create("amount", ParameterType::float_, FloatValue::create(input));
}

TEST(ParameterSnapshotTest, FloatStateWithSharedModulatorsMovesToAnotherValue) {
    auto source = floatParameter(0.25f);
    FloatValue& value = *source->value.get<FloatValue>();
    value.setMap(ParameterSourceData(ParameterSource::lfo, 0));
    value.setSequencer(Sequencer::create());
    value.setQuilloraListenerChannel(4);
    value.scale()->setMaxValue(0.5f);
    ParameterSnapshot snapshot = ParameterSnapshot::capture(*source);
    EXPECT_EQ(snapshot.name, "amount");
    EXPECT_EQ(snapshot.value.caseName(), "float");

    auto target = floatParameter(0.9f);
    FloatValue& other = *target->value.get<FloatValue>();
    other.setLoopRecorder(LoopRecorder::create());
    snapshot.apply(*target);
    EXPECT_FLOAT_EQ(other.inputValue(), 0.25f);
    EXPECT_EQ(other.map(), value.map());
    EXPECT_EQ(other.lfo(), value.lfo());  // the same object
    EXPECT_EQ(other.sequencer(), value.sequencer());
    EXPECT_FALSE(other.loopRecorder());
    EXPECT_FLOAT_EQ(other.scale()->maxValue(), 0.5f);
    EXPECT_EQ(other.quilloraListenerChannel(), 4);
    testing::settle();
}

TEST(ParameterSnapshotTest, ASnapshotWithoutMappingClearsTheTargets) {
    ParameterSnapshot snapshot = ParameterSnapshot::capture(*floatParameter(0.5f));
    auto target = floatParameter(0.1f);
    FloatValue& value = *target->value.get<FloatValue>();
    value.setMap(ParameterSourceData(ParameterSource::loop, 0));
    value.setLfo(LFOSlave::create(LFOType::sine));
    value.setLaserLFO(std::make_shared<LaserLFO>(LFOType::ramp, 1.0f));
    snapshot.apply(*target);
    EXPECT_FALSE(value.map());
    EXPECT_FALSE(value.lfo());
    EXPECT_FALSE(value.sequencer());
    EXPECT_FALSE(value.laserLFO());
    EXPECT_FALSE(value.loopRecorder());
    testing::settle();
}

TEST(ParameterSnapshotTest, DisplayedValueIsCapturedWhenTheMappingShowsIt) {
    auto parameter = floatParameter(0.25f);
    FloatValue& value = *parameter->value.get<FloatValue>();
    ParameterSourceData shown(ParameterSource::lfo, 0);
    shown.displayValue = true;
    value.setMap(shown);
    value.manValRender().setValue(0.8f);
    auto snapshot = std::get<FloatSnapshot>(ParameterSnapshot::capture(*parameter).value.payload);
    EXPECT_FLOAT_EQ(snapshot.inputValue, 0.8f);
    testing::settle();
}

TEST(ParameterSnapshotTest, KindsOnlyApplyToTheirOwnKind) {
    ParameterSnapshot floatSnapshot = ParameterSnapshot::capture(*floatParameter(0.75f));
    auto flag = Parameter::makeBool("amount", false);
    floatSnapshot.apply(*flag);
    EXPECT_FALSE(flag->value.get<BoolValue>()->isOn());

    auto text = Parameter::create("t", ParameterType::text, TextValue::create("x"));
    ParameterSnapshot none = ParameterSnapshot::capture(*text);
    EXPECT_EQ(none.value.caseName(), "none");
    EXPECT_EQ(encodeToJSON(none.value), nlohmann::json::parse(R"({"none":{}})"));
    none.apply(*text);
    EXPECT_EQ(text->value.get<TextValue>()->value.get(), "x");
}

TEST(ParameterSnapshotTest, ColourKeepsItsIntensityAndPointsBothAxes) {
    auto colour = Parameter::makeColor("c", {1, 0, 0, 1});
    const ColorValue& source = *colour->value.get<ColorValue>();
    source.s()->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    auto snapshot = ParameterSnapshot::capture(*colour);
    auto target = Parameter::makeColor("c", {0, 0, 1, 1});
    const ColorValue& other = *target->value.get<ColorValue>();
    other.intensity()->setInputValue(0.7f);
    snapshot.apply(*target);
    EXPECT_FLOAT_EQ(other.h()->inputValue(), source.h()->inputValue());
    EXPECT_EQ(other.s()->lfo(), source.s()->lfo());
    EXPECT_FLOAT_EQ(other.intensity()->inputValue(), 0.7f);

    auto point = Parameter::create("p", ParameterType::point2d, Point2DValue::create(0.1f, 0.2f));
    auto pointTarget = Parameter::create("p", ParameterType::point2d, Point2DValue::create(0.5f, 0.5f));
    ParameterSnapshot::capture(*point).apply(*pointTarget);
    EXPECT_FLOAT_EQ(pointTarget->value.get<Point2DValue>()->y()->inputValue(), 0.2f);
    testing::settle();
}

TEST(ParameterSnapshotTest, StoredFormsRoundTripAndFailAsTheReadersSay) {
    auto flag = Parameter::makeBool("b", true);
    flag->value.get<BoolValue>()->setThreshold(0.3f);
    flag->value.get<BoolValue>()->isMomentary = true;
    auto choice = Parameter::makeSelect("s", 1, {"A", "B"});
    choice->value.get<SelectValue>()->setMap(ParameterSourceData(ParameterSource::sequencer, 0));
    for (const auto& parameter : {floatParameter(0.5f), flag, choice, Parameter::makeColor("c", {0, 1, 0, 1})}) {
        nlohmann::json stored = encodeToJSON(ParameterSnapshot::capture(*parameter));
        nlohmann::json again = encodeToJSON(decodeFromJSON<ParameterSnapshot>(stored));
        EXPECT_EQ(again, stored) << stored.dump();
    }
    const char* malformed[] = {
        R"({"name":"x","value":{}})",
        R"({"name":"x","value":{"float":{"_0":{}},"bool":{"_0":{}}}})",
        R"({"name":"x","value":{"none":3}})",
        R"({"name":"x","value":{"float":{"_0":{"inputValue":0.5,"scale":{"minValue":0,"maxValue":1,"tresholdMin":0,
            "tresholdMax":1,"offset":0,"smoothingActive":false,"smoothRise":0,"smoothFall":0}}}}})",
    };
    for (const char* json : malformed) EXPECT_THROW(decodeFromBytes<ParameterSnapshot>(json), DecodingError) << json;
    auto minimal = decodeFromBytes<ParameterSnapshot>(
        R"({"name":"x","value":{"float":{"_0":{"inputValue":0.5,"quilloraListenerChannel":2,"map":null,
            "scale":{"minValue":0,"maxValue":1,"tresholdMin":0,"tresholdMax":1,"offset":0,"smoothingActive":false,
            "smoothRise":0,"smoothFall":0}}},"unknown":1}})");
    const auto& payload = std::get<FloatSnapshot>(minimal.value.payload);
    EXPECT_FALSE(payload.map);
    EXPECT_FALSE(payload.lfo);
    EXPECT_EQ(payload.quilloraListenerChannel, 2);
    testing::settle();
}

}  // namespace
}  // namespace quillora
