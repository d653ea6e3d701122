#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillora {

FileResult<std::string> WholeFile::read(const std::filesystem::path& path, size_t maximumBytes) {
    // Non-blocking, so that a pipe put in the file's place cannot stall the reader in open.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return FileError::fromErrno(errno, "Could not open", path);
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return FileError::fromErrno(errno, "Could not read", path);
    if (!S_ISREG(status.st_mode))
        return FileError{S_ISDIR(status.st_mode) ? EISDIR : EINVAL,
                         "Could not read " + path.string() + ": not a regular file"};
    auto tooLarge = [&] {
        std::string limit = std::to_string(maximumBytes);
        return FileError{EFBIG, "Could not read " + path.string() + ": larger than " + limit + " bytes"};
    };
    if (static_cast<uintmax_t>(status.st_size) > maximumBytes) return tooLarge();

    // The file may grow while it is read: the cap holds for what is read, not for what was stated.
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > maximumBytes) return tooLarge();
            bytes.resize(std::min(maximumBytes + 1, std::max<size_t>(bytes.size() * 2, 4096)));
        }
        ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return FileError::fromErrno(errno, "Could not read", path);
        }
        if (count == 0) break;
        filled += static_cast<size_t>(count);
    }
    if (filled > maximumBytes) return tooLarge();
    bytes.resize(filled);
    return bytes;
}

}  // namespace quillora
