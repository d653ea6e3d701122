#include "platform/files/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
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

// The temporary name of a write to the file: "." + its name + ".tmp-" + six letters or digits
// chosen by mkostemp.
constexpr std::string_view temporaryInfix = ".tmp-";
constexpr size_t temporarySuffixLength = 6;

bool isTemporaryNameOf(std::string_view entry, std::string_view fileName) {
    size_t prefixLength = 1 + fileName.size() + temporaryInfix.size();
    if (entry.size() != prefixLength + temporarySuffixLength || entry[0] != '.' ||
        entry.substr(1, fileName.size()) != fileName ||
        entry.substr(1 + fileName.size(), temporaryInfix.size()) != temporaryInfix)
        return false;
    for (char c : entry.substr(prefixLength))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A temporary file younger than this may belong to a write that has not yet locked it.
constexpr time_t staleTemporaryAge = 60;

// Removes what interrupted writes to the file left behind. A write holds an exclusive lock on
// its temporary file from just after creating it until the file is complete, and the lock dies
// with the writer, so an unlocked temporary file is abandoned: a stopped or slow writer in
// another thread or process keeps its file. Age alone could not tell a writer that is merely
// stopped from a dead one. The age covers the moments without the lock (between creating and
// locking, between closing and renaming); were one ever to pass it, that write fails cleanly,
// the old file kept. Best effort: what cannot be removed waits for the next write.
void removeStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view fileName) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return;
    int folderDescriptor = ::dirfd(directory);
    time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryNameOf(entry->d_name, fileName)) continue;
        struct stat named {};
        if (::fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            now - named.st_mtime < staleTemporaryAge)
            continue;
        int descriptor = ::openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat opened {};
        // Still the file that was looked at, and no writer holds it.
        if (::fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(directory);
}

}  // namespace

std::optional<FileError> AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    if (path.filename().empty()) return FileError{EISDIR, "Could not write " + path.string() + ": no file name"};
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    std::string fileName = path.filename().string();
    removeStaleTemporaryFiles(folder, fileName);

    std::string temporary =
        (folder / ("." + fileName + std::string(temporaryInfix) + std::string(temporarySuffixLength, 'X'))).string();
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return FileError::fromErrno(errno, "Could not create a temporary file in", folder);
    // Held until the descriptor closes: tells other writers' clean-up that this file is in use.
    ::flock(descriptor, LOCK_EX);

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
