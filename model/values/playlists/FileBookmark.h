#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A lasting reference to a file the user picked: the file's absolute path, checked on use.
// Playlists keep it beside the item's URL and store its bytes as Base64 text, so a project
// keeps the reference it had even when the file was unreachable at save time.
class FileBookmark {
public:
    // The bookmark of a file that is there; none for a file that is missing.
    static std::optional<std::string> make(const std::filesystem::path& file);
    // The file a bookmark names, when the bytes hold an absolute path of a file that is there.
    static std::optional<std::filesystem::path> resolve(std::string_view bookmark);
    // Whether the file can be read now (what starting access to it means here).
    static bool startAccessing(const std::filesystem::path& file);

    static std::string base64Encoded(std::string_view bytes);
    // Standard Base64, padding optional; none for any other character.
    static std::optional<std::string> base64Decoded(std::string_view text);
};

}  // namespace quillora
