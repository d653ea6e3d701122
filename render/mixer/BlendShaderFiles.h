#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/track/ISFMixer.h"

namespace quillora {

// The blend pass's ISF shader, one for every rendered mode: "blend/Blend.fs" among the bundled
// shaders, whose sections are chosen by defines set before it is compiled
// (BLEND_MODE_<the canonical mode's raw value>, and BLEND_BLACK_OUT for a black-out variant).
// Depth blends with the plain black-out mix.
class BlendShaderFiles {
public:
    // None when the bundled shaders are not found.
    static std::optional<std::filesystem::path> path();
    // The shader text that renders the mode; none when the file cannot be read or has no header.
    static std::optional<std::string> source(ISFMixer::BlendMode mode);
};

}  // namespace quillora
