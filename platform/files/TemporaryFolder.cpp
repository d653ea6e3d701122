#include "platform/files/TemporaryFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files/SafePath.h"

namespace quillora {

FileResult<TemporaryFolder> TemporaryFolder::make(std::string_view prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string name = SafePath::sanitizedComponent(prefix).value_or("quillora");
    std::string pattern = (base / (name + "-XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700 and a name nobody else can have chosen.
    if (::mkdtemp(pattern.data()) == nullptr)
        return FileError::fromErrno(errno, "Could not create a temporary folder in", base);
    return TemporaryFolder(std::filesystem::path(pattern));
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

std::filesystem::path TemporaryFolder::release() {
    std::filesystem::path kept = std::move(path_);
    path_.clear();
    return kept;
}

void TemporaryFolder::remove() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);  // symbolic links inside are removed, not followed
    path_.clear();
}

}  // namespace quillora
