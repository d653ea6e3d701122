#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/track/ISFMixer.h"

namespace quillora {

// Where the blend pass finds its ISF shader, and the shader of one rendered mode. Every mode
// comes from one file, "Blend.fs", whose sections are chosen by defines set before it is
// compiled (BLEND_MODE_<the canonical mode's raw value>, and BLEND_BLACK_OUT for a black-out
// variant). Depth blends with the plain black-out mix.
class BlendShaderFiles {
public:
    static constexpr const char* fileName = "Blend.fs";
    // The folder set by setFolder, else "shaders/blend" next to the executable, else
    // "../share/quillora/shaders/blend" from it; empty when none exists.
    static std::filesystem::path folder();
    // An explicit folder (tests point at the source tree); an empty path returns to the search.
    static void setFolder(std::filesystem::path folder);
    static std::filesystem::path path();
    // The shader text that renders the mode; none when the file cannot be read or has no header.
    static std::optional<std::string> source(ISFMixer::BlendMode mode);
};

}  // namespace quillora
