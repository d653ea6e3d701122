#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// Ready-made spring settings of a force generator, offered in this order.
enum class ForceGeneratorPreset : uint8_t { kick, snare, bounce, smoothDecay, wobble, snap, float_ };

inline constexpr ForceGeneratorPreset allForceGeneratorPresets[] = {
    ForceGeneratorPreset::kick,   ForceGeneratorPreset::snare, ForceGeneratorPreset::bounce,
    ForceGeneratorPreset::smoothDecay, ForceGeneratorPreset::wobble, ForceGeneratorPreset::snap,
    ForceGeneratorPreset::float_};

// "kick", "snare", "bounce", "smoothDecay", "wobble", "snap", "float".
std::string_view rawValue(ForceGeneratorPreset preset);
std::optional<ForceGeneratorPreset> forceGeneratorPresetFromRawValue(std::string_view rawValue);

// The six settings a preset writes.
struct ForceGeneratorSettings {
    float stiffness;
    float damping;
    float mass;
    float gravity;
    float impulseStrength;
    float elasticity;
};

ForceGeneratorSettings settings(ForceGeneratorPreset preset);

}  // namespace quillora
