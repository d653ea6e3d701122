#include "render/mixer/BlendShaderFiles.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "platform/files/WholeFile.h"
#include "platform/isf/ISFDoc.h"

namespace quillora {
namespace {

std::mutex folderMutex;
std::filesystem::path explicitFolder;

std::filesystem::path searchedFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path base = executable.parent_path();
    for (const std::filesystem::path& candidate :
         {base / "shaders" / "blend", base / ".." / "share" / "quillora" / "shaders" / "blend"})
        if (std::filesystem::is_directory(candidate, error)) return candidate.lexically_normal();
    return {};
}

}  // namespace

std::filesystem::path BlendShaderFiles::folder() {
    {
        std::lock_guard lock(folderMutex);
        if (!explicitFolder.empty()) return explicitFolder;
    }
    // Searched once: the executable does not move while it runs.
    static const std::filesystem::path searched = searchedFolder();
    return searched;
}

void BlendShaderFiles::setFolder(std::filesystem::path folder) {
    std::lock_guard lock(folderMutex);
    explicitFolder = std::move(folder);
}

std::filesystem::path BlendShaderFiles::path() { return folder() / fileName; }

std::optional<std::string> BlendShaderFiles::source(ISFMixer::BlendMode mode) {
    FileResult<std::string> text = WholeFile::read(path(), isf::ISFDoc::maxSourceBytes);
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
