#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace quillora {
namespace {

std::optional<FileError> writeAll(int descriptor, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return FileError::fromErrno(errno, "Could not write", path);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return std::nullopt;
}

mode_t currentUmask() {
    // Read from the process status: setting umask to learn it would race with other threads.
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        return static_cast<mode_t>(0022);
    }();
    return mask;
}

}  // namespace

std::optional<FileError> AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    if (path.filename().empty()) return FileError{EISDIR, "Could not write " + path.string() + ": no file name"};
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return FileError::fromErrno(errno, "Could not create a temporary file in", folder);

    auto fail = [&](FileError error) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return error;
    };

    // mkostemp makes the file private; give it the old file's mode, or the usual one for new files.
    struct stat existing {};
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(descriptor, mode) != 0) return fail(FileError::fromErrno(errno, "Could not set the mode of", temporary));

    if (auto error = writeAll(descriptor, bytes, temporary)) return fail(*error);
    if (::fsync(descriptor) != 0) return fail(FileError::fromErrno(errno, "Could not flush", temporary));
    if (::close(descriptor) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return FileError::fromErrno(code, "Could not close", temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return FileError::fromErrno(code, "Could not replace", path);
    }
    // The rename itself is durable only once the folder is flushed; a failure here leaves a
    // complete file in place, so it is not reported.
    int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return std::nullopt;
}

}  // namespace quillora
