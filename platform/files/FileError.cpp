#include "platform/files/FileError.h"

#include <cstring>

namespace quillora {

FileError FileError::fromErrno(int code, std::string_view action, const std::filesystem::path& path) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* reason = strerror_r(code, buffer, sizeof buffer);
    std::string description(action);
    description += ' ';
    description += path.string();
    description += ": ";
    description += reason;
    return FileError{code, std::move(description)};
}

}  // namespace quillora
