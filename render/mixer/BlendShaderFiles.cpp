#include "render/mixer/BlendShaderFiles.h"

#include <utility>

#include "platform/coding/StoredLimits.h"
#include "platform/files/WholeFile.h"
#include "render/isf/BundledShaders.h"

namespace quillora {

std::optional<std::filesystem::path> BlendShaderFiles::path() {
    auto shaders = BundledShaders::folder();
    if (!shaders) return std::nullopt;
    return *shaders / "blend" / "Blend.fs";
}

std::optional<std::string> BlendShaderFiles::source(ISFMixer::BlendMode mode) {
    auto file = path();
    if (!file) return std::nullopt;
    FileResult<std::string> text = WholeFile::read(*file, limits::maximumShaderSourceBytes);
    if (!text) return std::nullopt;
    std::string& shader = text.value();
    // The defines go right after the JSON header, where the shader's own text begins.
    size_t headerEnd = shader.find("*/");
    if (headerEnd == std::string::npos) return std::nullopt;
    if (mode == ISFMixer::BlendMode::depth) mode = ISFMixer::BlendMode::mixBO;
    ISFMixer::BlendMode base = ISFMixer::canonical(mode);
    std::string defines = "\n#define BLEND_MODE_" + std::string(ISFMixer::rawValue(base)) + "\n";
    if (base != mode) defines += "#define BLEND_BLACK_OUT\n";
    shader.insert(headerEnd + 2, defines);
    return std::move(shader);
}

}  // namespace quillora
