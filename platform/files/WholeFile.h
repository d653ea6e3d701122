#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/files/FileResult.h"

namespace quillora {

// Reads documents whole. A file from outside may be of any size, so its size is checked
// before anything is read into memory.
class WholeFile {
public:
    // The file's bytes, or an error: the system's own for opening (ENOENT for a missing file),
    // EISDIR or EINVAL for something that is not a regular file (a folder, a pipe), EFBIG for a
    // file over maximumBytes.
    static FileResult<std::string> read(const std::filesystem::path& path, size_t maximumBytes);
};

}  // namespace quillora
