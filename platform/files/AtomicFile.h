#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileError.h"

namespace quillora {

// Replaces a file's content so that a reader sees either the old or the new file, never a
// part of one: the bytes go to a temporary file in the same folder, which is flushed to disk
// and renamed over the old file. The old copy is never deleted first. Temporary files that
// interrupted writes of the same file left behind are removed before writing.
class AtomicFile {
public:
    // None on success. The folder must exist. An existing file keeps its permissions.
    [[nodiscard]] static std::optional<FileError> write(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace quillora
