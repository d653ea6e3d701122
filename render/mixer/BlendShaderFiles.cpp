#include "render/mixer/BlendShaderFiles.h"

#include <mutex>
#include <system_error>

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

std::string BlendShaderFiles::fileName(ISFMixer::BlendMode mode) {
    if (mode == ISFMixer::BlendMode::depth) mode = ISFMixer::BlendMode::mixBO;
    return std::string(ISFMixer::rawValue(mode)) + ".fs";
}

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

std::filesystem::path BlendShaderFiles::path(ISFMixer::BlendMode mode) { return folder() / fileName(mode); }

}  // namespace quillora
