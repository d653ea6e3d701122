#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/parameters/ParameterPresetValue.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/parameters/ParameterType.h"
#include "model/parameters/ParameterValue.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

namespace isf {
class ISFAttrib;
class ISFGLScene;
}  // namespace isf

struct ParameterIndexEntry;

// One adjustable setting of a renderer, effect, operator or object: a name, a kind and the
// value object that holds everything that moves at render time. The record adds identity,
// naming, grouping, visibility and the shader's declared defaults. Main thread, except
// isfUniformValue, which the render thread calls.
class Parameter : public ObservableObject, public std::enable_shared_from_this<Parameter> {
    struct Token {};

public:
    // What a shader input receives each frame: a flag, a number, an RGBA colour, an option
    // index or a point.
    using UniformValue = std::variant<bool, float, std::array<float, 4>, int64_t, std::array<float, 2>>;
    // Input name → option index, replacing the declared default of a long input.
    using SelectDefaults = std::map<std::string, int64_t, std::less<>>;

    // Fresh id; the other fields at their defaults; the name already handed to the value.
    static std::shared_ptr<Parameter> create(std::string name, ParameterType type, ParameterValue value);
    Parameter(Token, std::string name, ParameterType type, ParameterValue value);

    static std::shared_ptr<Parameter> makeBool(std::string name, bool isOn);
    static std::shared_ptr<Parameter> makeSelect(std::string name, int64_t selected, std::vector<std::string> options);
    // Red, green and blue are the first three numbers; callers pass four.
    static std::shared_ptr<Parameter> makeColor(std::string name, const std::vector<float>& rgba);
    // A texture input fed from the effect's input.
    static std::shared_ptr<Parameter> makeTexture(std::string name);

    // The shader's inputs in header order, skipping those that give no parameter.
    static std::vector<std::shared_ptr<Parameter>> parametersFromISFInputs(const isf::ISFGLScene& scene,
                                                                           const SelectDefaults& selectDefaults);
    static std::vector<std::shared_ptr<Parameter>> parametersFromISFInputs(
        const std::vector<std::shared_ptr<isf::ISFAttrib>>& inputs, const SelectDefaults& selectDefaults);
    static std::shared_ptr<Parameter> fromISFInput(const isf::ISFAttrib& input, const SelectDefaults& selectDefaults);

    UUID id = UUID::random();
    std::string name;
    std::optional<std::string> displayName;
    ParameterType type;
    ParameterValue value;
    std::optional<bool> hidden = false;
    std::optional<std::string> group;
    std::optional<float> isfFloatDefault;
    std::optional<bool> isfBoolDefault;

    bool isHidden() const { return hidden.value_or(false); }

    // Lists and views identify a parameter by its id.
    friend bool operator==(const Parameter& a, const Parameter& b) { return a.id == b.id; }

    // Copies the name into a float or bool value's parameterName.
    void propagateNameToValue();
    // The parameter's own id, or that of a value object it holds (a colour's h, s, v; a
    // point's x, y).
    bool containsValueId(const UUID& valueId) const;
    // One mapping per mappable member: 1 for bool, float and select, 3 for colour (h, s, v),
    // 2 for point, none for text and texture.
    std::vector<std::optional<ParameterSourceData>> valueMappings() const;
    // Fresh ids for the parameter and every value object it holds (a float's shaper too).
    void regenerateIds();
    bool isAtNeutralValue() const;
    // Whether the effect card counts the parameter as changed.
    bool differsFromDefault() const;
    // Render thread: the shader input's value from the value objects' render-side copies.
    std::optional<UniformValue> isfUniformValue() const;
    // None for texture parameters.
    std::optional<ParameterPresetValue> presetValue() const;
    // Writes the value when the preset's case matches the parameter's kind; otherwise nothing.
    void applyPresetValue(const PresetValue& preset);
    // The current value as an ISF header writes a DEFAULT; none for text and texture.
    std::optional<nlohmann::json> headerDefaultValue() const;

    // The index entries of one parameter of a native effect: bool, float and select values
    // under prefix → name; a colour's h, s, v and a point's x, y only when splitComponents.
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix, bool splitComponents) const;

    // Only "name", "type" and "value" are stored. Reading gives fresh ids and default fields;
    // any failure past opening the object is one "Wrong type for Param" type mismatch.
    static std::shared_ptr<Parameter> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<Parameter> {
    static std::string typeName() { return "Parameter"; }
    static std::shared_ptr<Parameter> decode(const Decoder& decoder) { return Parameter::decode(decoder); }
    static void encode(Encoder& encoder, const Parameter& parameter) { parameter.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::Parameter> {
    size_t operator()(const quillora::Parameter& parameter) const noexcept {
        return std::hash<quillora::UUID>()(parameter.id);
    }
};
