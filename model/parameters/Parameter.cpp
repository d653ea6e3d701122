#include "model/parameters/Parameter.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "model/modulation/MinMaxValue.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "model/values/TextValue.h"
#include "model/values/TextureValue.h"
#include "platform/coding/Codable.h"
#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFGLScene.h"

namespace quillora {
namespace {

using Kind = ParameterValue::Kind;

constexpr float neutralTolerance = 0.001f;
constexpr float defaultTolerance = 0.0001f;

float scaled(const FloatValue& value, float normalized) {
    return value.isfScaling.min + (value.isfScaling.max - value.isfScaling.min) * normalized;
}

// The float a shader receives: the rendered value in the input's range, on the step grid
// when the value has a positive step (halves away from zero).
float uniformFloat(const FloatValue& value) {
    float result = scaled(value, value.renderedValue());
    if (value.step && *value.step > 0) result = std::round(result / *value.step) * *value.step;
    return result;
}

bool mapped(const std::shared_ptr<FloatValue>& value) { return value && value->isMapped(); }

// The axis of a point input: its range, or 0…1 from a minimum that equals its maximum.
std::pair<float, float> axisRange(double minimum, double maximum) {
    auto low = static_cast<float>(minimum);
    auto high = maximum == minimum ? 1.0f : static_cast<float>(maximum);
    return {low, high};
}

}  // namespace

std::shared_ptr<Parameter> Parameter::create(std::string name, ParameterType type, ParameterValue value) {
    auto parameter = std::make_shared<Parameter>(Token{}, std::move(name), type, std::move(value));
    parameter->propagateNameToValue();
    return parameter;
}

Parameter::Parameter(Token, std::string name, ParameterType type, ParameterValue value)
    : name(std::move(name)), type(type), value(std::move(value)) {}

std::shared_ptr<Parameter> Parameter::makeBool(std::string name, bool isOn) {
    return create(std::move(name), ParameterType::bool_, BoolValue::create(isOn));
}

std::shared_ptr<Parameter> Parameter::makeSelect(std::string name, int64_t selected, std::vector<std::string> options) {
    return create(std::move(name), ParameterType::select, SelectValue::create(std::move(options), selected));
}

std::shared_ptr<Parameter> Parameter::makeColor(std::string name, const std::vector<float>& rgba) {
    auto component = [&](size_t i) { return i < rgba.size() ? rgba[i] : 0.0f; };
    return create(std::move(name), ParameterType::color, ColorValue::create(component(0), component(1), component(2)));
}

std::shared_ptr<Parameter> Parameter::makeTexture(std::string name) {
    return create(std::move(name), ParameterType::texture, TextureValue::create(TextureSource::inputTexture()));
}

std::vector<std::shared_ptr<Parameter>> Parameter::parametersFromISFInputs(const isf::ISFGLScene& scene,
                                                                           const SelectDefaults& selectDefaults) {
    return parametersFromISFInputs(scene.inputs(), selectDefaults);
}

std::vector<std::shared_ptr<Parameter>> Parameter::parametersFromISFInputs(
    const std::vector<std::shared_ptr<isf::ISFAttrib>>& inputs, const SelectDefaults& selectDefaults) {
    std::vector<std::shared_ptr<Parameter>> parameters;
    for (const auto& input : inputs)
        if (input)
            if (auto parameter = fromISFInput(*input, selectDefaults)) parameters.push_back(std::move(parameter));
    return parameters;
}

std::shared_ptr<Parameter> Parameter::fromISFInput(const isf::ISFAttrib& input, const SelectDefaults& selectDefaults) {
    std::string name = input.attribName().empty() ? std::string("No name") : input.attribName();
    std::optional<std::string> label;
    if (!input.attribLabel().empty()) label = input.attribLabel();
    std::shared_ptr<Parameter> parameter;
    switch (input.attribType()) {
        case isf::ISFAttribType::Bool: parameter = makeBool(name, input.defaultVal().getBool()); break;
        case isf::ISFAttribType::Long: {
            if (input.labelArray().empty()) return nullptr;
            auto chosen = selectDefaults.find(name);
            int64_t index = chosen != selectDefaults.end() ? chosen->second : input.defaultVal().getLong();
            parameter = makeSelect(name, index, input.labelArray());
            break;
        }
        case isf::ISFAttribType::Float: {
            auto minimum = static_cast<float>(input.minVal().getFloat());
            auto maximum = static_cast<float>(input.maxVal().getFloat());
            auto initial = static_cast<float>(input.defaultVal().getFloat());
            // An input without a range starts at its lower end rather than at a quotient by zero.
            float normalized = maximum != minimum ? (initial - minimum) / (maximum - minimum) : 0.0f;
            auto number = FloatValue::create(normalized);
            number->isfScaling = ISFParamScale{minimum, maximum};
            parameter = create(name, ParameterType::float_, std::move(number));
            break;
        }
        case isf::ISFAttribType::Point2D: {
            auto initial = input.defaultVal().getPoint2D();
            auto minimum = input.minVal().getPoint2D();
            auto maximum = input.maxVal().getPoint2D();
            auto [lowX, highX] = axisRange(minimum[0], maximum[0]);
            auto [lowY, highY] = axisRange(minimum[1], maximum[1]);
            auto point = Point2DValue::create((static_cast<float>(initial[0]) - lowX) / (highX - lowX),
                                              (static_cast<float>(initial[1]) - lowY) / (highY - lowY));
            point->x()->isfScaling = ISFParamScale{lowX, highX};
            point->y()->isfScaling = ISFParamScale{lowY, highY};
            parameter = create(name, ParameterType::point2d, std::move(point));
            break;
        }
        case isf::ISFAttribType::Color: {
            auto rgba = input.defaultVal().getColor();
            parameter = makeColor(name, {static_cast<float>(rgba[0]), static_cast<float>(rgba[1]),
                                         static_cast<float>(rgba[2]), static_cast<float>(rgba[3])});
            break;
        }
        case isf::ISFAttribType::Image:
            // The effect's main input is bound by the shader wrapper itself.
            if (name == "inputImage") return nullptr;
            return makeTexture(name);
        default: return nullptr;
    }
    parameter->displayName = std::move(label);
    return parameter;
}

void Parameter::propagateNameToValue() {
    if (auto* flag = value.get<BoolValue>()) flag->parameterName = name;
    if (auto* number = value.get<FloatValue>()) number->parameterName = name;
}

bool Parameter::containsValueId(const UUID& valueId) const {
    if (valueId == id) return true;
    switch (value.kind()) {
        case Kind::bool_: return value.get<BoolValue>()->id() == valueId;
        case Kind::float_: return value.get<FloatValue>()->id() == valueId;
        case Kind::text: return value.get<TextValue>()->id() == valueId;
        case Kind::select: return value.get<SelectValue>()->id() == valueId;
        case Kind::texture: return value.get<TextureValue>()->id() == valueId;
        case Kind::color: {
            const ColorValue& color = *value.get<ColorValue>();
            return color.h()->id() == valueId || color.s()->id() == valueId || color.v()->id() == valueId;
        }
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return point.x()->id() == valueId || point.y()->id() == valueId;
        }
    }
    return false;
}

std::vector<std::optional<ParameterSourceData>> Parameter::valueMappings() const {
    switch (value.kind()) {
        case Kind::bool_: return {value.get<BoolValue>()->map()};
        case Kind::float_: return {value.get<FloatValue>()->map()};
        case Kind::select: return {value.get<SelectValue>()->map()};
        case Kind::color: {
            const ColorValue& color = *value.get<ColorValue>();
            return {color.h()->map(), color.s()->map(), color.v()->map()};
        }
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return {point.x()->map(), point.y()->map()};
        }
        case Kind::text:
        case Kind::texture: return {};
    }
    return {};
}

void Parameter::regenerateIds() {
    id = UUID::random();
    switch (value.kind()) {
        case Kind::bool_: value.get<BoolValue>()->replaceId(UUID::random()); break;
        case Kind::float_: {
            FloatValue& number = *value.get<FloatValue>();
            number.replaceId(UUID::random());
            number.scale()->id = UUID::random();
            break;
        }
        case Kind::color: {
            const ColorValue& color = *value.get<ColorValue>();
            for (const auto* member : {&color.h(), &color.s(), &color.v()}) (*member)->replaceId(UUID::random());
            break;
        }
        case Kind::text: value.get<TextValue>()->replaceId(UUID::random()); break;
        case Kind::select: value.get<SelectValue>()->replaceId(UUID::random()); break;
        case Kind::texture: value.get<TextureValue>()->replaceId(UUID::random()); break;
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            point.x()->replaceId(UUID::random());
            point.y()->replaceId(UUID::random());
            break;
        }
    }
}

bool Parameter::isAtNeutralValue() const {
    switch (value.kind()) {
        case Kind::bool_: return !value.get<BoolValue>()->isOn();
        case Kind::float_: {
            const FloatValue& number = *value.get<FloatValue>();
            return number.isfScaling.min != number.isfScaling.max && std::fabs(number.inputValue()) <= neutralTolerance;
        }
        case Kind::color: {
            const RGB& rgb = value.get<ColorValue>()->cachedRGB();
            return rgb.r < neutralTolerance && rgb.g < neutralTolerance && rgb.b < neutralTolerance;
        }
        case Kind::text: return value.get<TextValue>()->value.get().empty();
        case Kind::select: return value.get<SelectValue>()->selected() == 0;
        case Kind::texture: return true;
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return std::fabs(point.x()->inputValue() - 0.5f) <= neutralTolerance &&
                   std::fabs(point.y()->inputValue() - 0.5f) <= neutralTolerance;
        }
    }
    return false;
}

bool Parameter::differsFromDefault() const {
    switch (value.kind()) {
        case Kind::bool_: {
            const BoolValue& flag = *value.get<BoolValue>();
            return flag.isMapped() || flag.isOn() != isfBoolDefault.value_or(false);
        }
        case Kind::float_: {
            const FloatValue& number = *value.get<FloatValue>();
            if (number.isMapped()) return true;
            if (!isfFloatDefault) return !isAtNeutralValue();
            return std::fabs(scaled(number, number.inputValue()) - *isfFloatDefault) > defaultTolerance;
        }
        case Kind::color: {
            const ColorValue& color = *value.get<ColorValue>();
            return mapped(color.h()) || mapped(color.s()) || mapped(color.v());
        }
        case Kind::select: return value.get<SelectValue>()->isMapped();
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return mapped(point.x()) || mapped(point.y());
        }
        case Kind::text:
        case Kind::texture: return false;
    }
    return false;
}

std::optional<Parameter::UniformValue> Parameter::isfUniformValue() const {
    switch (value.kind()) {
        case Kind::bool_: return UniformValue(value.get<BoolValue>()->cachedRenderValue());
        case Kind::float_: return UniformValue(uniformFloat(*value.get<FloatValue>()));
        case Kind::color: {
            const RGB& rgb = value.get<ColorValue>()->cachedISFRGB();
            return UniformValue(std::array<float, 4>{rgb.r, rgb.g, rgb.b, 1.0f});
        }
        case Kind::select: return UniformValue(value.get<SelectValue>()->renderedValue());
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return UniformValue(std::array<float, 2>{uniformFloat(*point.x()), uniformFloat(*point.y())});
        }
        case Kind::text:
        case Kind::texture: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ParameterPresetValue> Parameter::presetValue() const {
    switch (value.kind()) {
        case Kind::float_:
            return ParameterPresetValue{
                name, ParameterType::float_, {PresetValue::Float{value.get<FloatValue>()->inputValue()}}};
        case Kind::color: {
            const RGB& rgb = value.get<ColorValue>()->cachedRGB();
            return ParameterPresetValue{name, ParameterType::color, {PresetValue::Color{rgb.r, rgb.g, rgb.b}}};
        }
        case Kind::bool_:
            return ParameterPresetValue{
                name, ParameterType::bool_, {PresetValue::Bool{value.get<BoolValue>()->isOn()}}};
        case Kind::text:
            return ParameterPresetValue{
                name, ParameterType::text, {PresetValue::Text{value.get<TextValue>()->value.get()}}};
        case Kind::select:
            return ParameterPresetValue{
                name, ParameterType::select, {PresetValue::Select{value.get<SelectValue>()->selected()}}};
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return ParameterPresetValue{
                name, ParameterType::point2d, {PresetValue::Point2D{point.x()->inputValue(), point.y()->inputValue()}}};
        }
        case Kind::texture: return std::nullopt;
    }
    return std::nullopt;
}

void Parameter::applyPresetValue(const PresetValue& preset) {
    if (auto* number = std::get_if<PresetValue::Float>(&preset.payload)) {
        if (auto* target = value.get<FloatValue>()) target->setInputValue(number->value);
    } else if (auto* flag = std::get_if<PresetValue::Bool>(&preset.payload)) {
        if (auto* target = value.get<BoolValue>()) target->setIsOn(flag->value);
    } else if (auto* rgb = std::get_if<PresetValue::Color>(&preset.payload)) {
        if (auto* target = value.get<ColorValue>()) target->setRGB(rgb->r, rgb->g, rgb->b);
    } else if (auto* choice = std::get_if<PresetValue::Select>(&preset.payload)) {
        if (auto* target = value.get<SelectValue>()) target->setSelected(choice->value);
    } else if (auto* point = std::get_if<PresetValue::Point2D>(&preset.payload)) {
        if (auto* target = value.get<Point2DValue>()) {
            target->x()->setInputValue(point->x);
            target->y()->setInputValue(point->y);
        }
    } else if (auto* text = std::get_if<PresetValue::Text>(&preset.payload)) {
        if (auto* target = value.get<TextValue>()) target->value = text->value;
    }
}

std::optional<nlohmann::json> Parameter::headerDefaultValue() const {
    switch (value.kind()) {
        case Kind::bool_: return nlohmann::json(value.get<BoolValue>()->isOn());
        case Kind::float_: {
            const FloatValue& number = *value.get<FloatValue>();
            return nlohmann::json(scaled(number, number.inputValue()));
        }
        case Kind::color: {
            const ColorValue& color = *value.get<ColorValue>();
            RGB rgb = ColorValue::hsvToRgb(color.h()->inputValue(), color.s()->inputValue(), color.v()->inputValue());
            return nlohmann::json::array({rgb.r, rgb.g, rgb.b, 1.0f});
        }
        case Kind::select: return nlohmann::json(value.get<SelectValue>()->selected());
        case Kind::point2d: {
            const Point2DValue& point = *value.get<Point2DValue>();
            return nlohmann::json{{"x", scaled(*point.x(), point.x()->inputValue())},
                                  {"y", scaled(*point.y(), point.y()->inputValue())}};
        }
        case Kind::text:
        case Kind::texture: return std::nullopt;
    }
    return std::nullopt;
}

std::vector<ParameterIndexEntry> Parameter::parameterIndexEntries(const std::string& prefix,
                                                                  bool splitComponents) const {
    std::vector<ParameterIndexEntry> entries;
    std::string path = prefix + std::string(ParameterIndexEntry::separator) + name;
    switch (value.kind()) {
        case Kind::bool_: entries.push_back(ParameterIndexEntry::initBool(value.shared<BoolValue>(), path)); break;
        case Kind::float_: entries.push_back(ParameterIndexEntry::initFloat(value.shared<FloatValue>(), path)); break;
        case Kind::select: entries.push_back(ParameterIndexEntry::initSelect(value.shared<SelectValue>(), path)); break;
        case Kind::color: {
            if (!splitComponents) break;
            const ColorValue& color = *value.get<ColorValue>();
            entries.reserve(3);
            entries.push_back(ParameterIndexEntry::initFloat(color.h(), path + " \u2192 H"));
            entries.push_back(ParameterIndexEntry::initFloat(color.s(), path + " \u2192 S"));
            entries.push_back(ParameterIndexEntry::initFloat(color.v(), path + " \u2192 V"));
            break;
        }
        case Kind::point2d: {
            if (!splitComponents) break;
            const Point2DValue& point = *value.get<Point2DValue>();
            entries.reserve(2);
            entries.push_back(ParameterIndexEntry::initFloat(point.x(), path + " \u2192 X"));
            entries.push_back(ParameterIndexEntry::initFloat(point.y(), path + " \u2192 Y"));
            break;
        }
        case Kind::text:
        case Kind::texture: break;
    }
    return entries;
}

std::shared_ptr<Parameter> Parameter::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    try {
        auto name = container.decode<std::string>("name");
        auto type = container.decode<ParameterType>("type");
        auto value = container.decode<ParameterValue>("value");
        auto parameter = std::make_shared<Parameter>(Token{}, std::move(name), type, std::move(value));
        parameter->propagateNameToValue();
        return parameter;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("Parameter", decoder, "Wrong type for Param");
    }
}

void Parameter::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name);
    container.encode("type", type);
    container.encode("value", value);
}

}  // namespace quillora
