#pragma once

#include <filesystem>
#include <string_view>

#include "platform/files/FileResult.h"

namespace quillora {

// A private folder (mode 0700) with a unique name under the system's temporary folder, made
// per use and removed with everything in it when the object goes.
class TemporaryFolder {
public:
    static FileResult<TemporaryFolder> make(std::string_view prefix);

    TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }
    // Keeps the folder on disk; the object forgets it.
    std::filesystem::path release();

private:
    explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
    void remove();

    std::filesystem::path path_;
};

}  // namespace quillora
