#pragma once

#include <filesystem>
#include <string>

#include "model/track/ISFMixer.h"

namespace quillora {

// Where the blend pass finds its ISF files: one per rendered mode, named after the mode's raw
// value with ".fs". Depth blends with the plain black-out mix.
class BlendShaderFiles {
public:
    static std::string fileName(ISFMixer::BlendMode mode);
    // The folder set by setFolder, else "shaders/blend" next to the executable, else
    // "../share/quillora/shaders/blend" from it; empty when none exists.
    static std::filesystem::path folder();
    // An explicit folder (tests point at the source tree); an empty path returns to the search.
    static void setFolder(std::filesystem::path folder);
    static std::filesystem::path path(ISFMixer::BlendMode mode);
};

}  // namespace quillora
