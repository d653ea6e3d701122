#include "render/isf/BundledShaders.h"

#include <mutex>
#include <string>
#include <system_error>

#include "platform/files/SafePath.h"

namespace quillora {
namespace {

struct Override {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
};

Override& folderOverride() {
    static auto* instance = new Override();
    return *instance;
}

std::optional<std::filesystem::path> executableFolder() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable.parent_path();
}

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::optional<std::filesystem::path> BundledShaders::folder() {
    {
        Override& set = folderOverride();
        std::lock_guard lock(set.mutex);
        if (set.folder) return set.folder;
    }
    auto executable = executableFolder();
    if (!executable) return std::nullopt;
    for (auto candidate : {*executable / "shaders", executable->parent_path() / "share" / "quillora" / "shaders"})
        if (isFolder(candidate)) return candidate;
    return std::nullopt;
}

void BundledShaders::setFolder(std::optional<std::filesystem::path> folder) {
    Override& set = folderOverride();
    std::lock_guard lock(set.mutex);
    set.folder = std::move(folder);
}

std::optional<std::filesystem::path> BundledShaders::path(std::string_view name) {
    // A stored name is one plain file name; anything a sanitiser would have to change is refused.
    auto clean = SafePath::sanitizedComponent(name);
    if (!clean || *clean != name) return std::nullopt;
    auto shaders = folder();
    if (!shaders) return std::nullopt;
    auto file = SafePath::join(*shaders, *clean + ".fs");
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return file;
}

}  // namespace quillora
