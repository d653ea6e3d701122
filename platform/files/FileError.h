#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

// A failed file operation: the system's error number and a readable line that names the
// action and the path ("Could not rename /a/.x.tmp-1 to /a/x: Permission denied").
struct FileError {
    int code = 0;
    std::string description;

    static FileError fromErrno(int code, std::string_view action, const std::filesystem::path& path);
};

}  // namespace quillora
