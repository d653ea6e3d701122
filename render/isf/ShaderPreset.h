#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/parameters/ParameterPresetValue.h"

namespace quillora {

// Saved values of one shader: its parameters by name and type, and optionally the blend mode
// (as stored text) and mix of the slot it was saved from.
struct ShaderPreset {
    std::string id;
    std::string name;
    std::string date;
    std::vector<ParameterPresetValue> parameterValues;
    std::optional<std::string> blendMode;
    std::optional<float> mix;
};

}  // namespace quillora
