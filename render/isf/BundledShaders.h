#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillora {

// Finds the application's own ISF shaders: a folder set by the caller (tests point it at the
// source tree), else "shaders" next to the executable, else the installed data folder
// (share/quillora/shaders beside the executable's folder).
class BundledShaders {
public:
    // The folder in use, or none when no candidate exists.
    static std::optional<std::filesystem::path> folder();
    // None clears the override.
    static void setFolder(std::optional<std::filesystem::path> folder);
    // The ".fs" file of that shader name, or none when the name is not one plain file name or the
    // folder lacks the file.
    static std::optional<std::filesystem::path> path(std::string_view name);
};

}  // namespace quillora
