#pragma once

#include <string>

#include "model/parameters/ParameterType.h"
#include "model/parameters/PresetValue.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// A named preset value: matched to a parameter by `name` (and, for presets the user picks, by
// `type`) when a preset is applied.
struct ParameterPresetValue {
    std::string name;
    ParameterType type = ParameterType::float_;
    PresetValue value;

    // "name", "type" (integer raw value) and "value", all required.
    static ParameterPresetValue decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

}  // namespace quillora
