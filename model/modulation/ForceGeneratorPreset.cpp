#include "model/modulation/ForceGeneratorPreset.h"

namespace quillora {

std::string_view rawValue(ForceGeneratorPreset preset) {
    switch (preset) {
        case ForceGeneratorPreset::kick: return "kick";
        case ForceGeneratorPreset::snare: return "snare";
        case ForceGeneratorPreset::bounce: return "bounce";
        case ForceGeneratorPreset::smoothDecay: return "smoothDecay";
        case ForceGeneratorPreset::wobble: return "wobble";
        case ForceGeneratorPreset::snap: return "snap";
        case ForceGeneratorPreset::float_: return "float";
    }
    return "kick";
}

std::optional<ForceGeneratorPreset> forceGeneratorPresetFromRawValue(std::string_view text) {
    for (ForceGeneratorPreset preset : allForceGeneratorPresets)
        if (rawValue(preset) == text) return preset;
    return std::nullopt;
}

ForceGeneratorSettings settings(ForceGeneratorPreset preset) {
    switch (preset) {
        case ForceGeneratorPreset::kick: return {72, 14.1f, 1, 2, 3, 0};
        case ForceGeneratorPreset::snare: return {80, 18.9f, 2.1f, 2, 3, 0};
        case ForceGeneratorPreset::bounce: return {0, 0.5f, 1, -4, 1, 0.7f};
        case ForceGeneratorPreset::smoothDecay: return {40, 12, 1, 0, 1, 0};
        case ForceGeneratorPreset::wobble: return {15, 1.5f, 1, 0, 1, 0.3f};
        case ForceGeneratorPreset::snap: return {200, 8, 1, 0, 1, 0};
        case ForceGeneratorPreset::float_: return {8, 2, 1, -0.3f, 0.6f, 0};
    }
    return {80, 3, 1, 0, 1, 0};
}

}  // namespace quillora
