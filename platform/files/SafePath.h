#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// Paths built from names that come from outside (a file, the network, the pasteboard, a
// tool call): such a name becomes at most one sanitised component, and every join is checked
// to stay inside its folder, symbolic links included.
class SafePath {
public:
    static constexpr size_t maximumComponentLength = 255;  // bytes, the usual file-system limit

    // Separators and control characters become "_", surrounding blanks are dropped, a leading
    // dot becomes "_" (no hidden files, no "." or ".."), and the result is cut to the length
    // limit on a character boundary. None when nothing usable remains ("", ".", "..", "  ").
    static std::optional<std::string> sanitizedComponent(std::string_view name);

    // folder / the sanitised name, or none when there is no name or the result would not lie
    // inside the folder (an existing symbolic link that points out of it).
    static std::optional<std::filesystem::path> join(const std::filesystem::path& folder, std::string_view name);

    // folder / a relative path of several components ("shaders/main.fs"); none when it is
    // absolute, climbs with "..", has a component that is not already clean, or leaves the folder.
    static std::optional<std::filesystem::path> joinRelative(const std::filesystem::path& folder,
                                                             std::string_view relativePath);

    // Whether the candidate lies strictly below the folder once both are resolved.
    static bool isInside(const std::filesystem::path& folder, const std::filesystem::path& candidate);
};

}  // namespace quillora
