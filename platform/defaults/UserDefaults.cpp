#include "platform/defaults/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/files/WholeFile.h"
#include "platform/files/SafePath.h"
#include "platform/folders/StandardFolders.h"
#include "platform/log/Log.h"

namespace quillora {

struct UserDefaults::State {
    mutable std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
    nlohmann::json registered = nlohmann::json::object();
    // The keys set or removed since they were last written, each with the number of its latest
    // change: a write puts them over what the file holds, and forgets those not changed again
    // while it wrote.
    std::map<std::string, uint64_t, std::less<>> changed;
    uint64_t changeCount = 0;
};

namespace {

FileWriteQueue& writeQueue() {
    static FileWriteQueue queue("com.quillora.userDefaults");
    return queue;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The leading number of a text, as the platform's text-to-number conversions read it.
std::optional<double> leadingNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value)) return std::nullopt;
    return value;
}

// What reading the file gave.
struct StoredRead {
    enum class Outcome {
        values,      // the file's dictionary
        missing,     // no file: an empty store
        unreadable,  // undecodable or too large: to be moved out of the way
        setAside,    // unreadable, and moved out of the way: an empty store
        failed,      // could not be read, or not moved away: never to be written over
    };
    Outcome outcome = Outcome::missing;
    nlohmann::json values;
    std::string problem;
};

StoredRead readStored(const std::filesystem::path& file) {
    StoredRead read;
    auto bytes = WholeFile::read(file, limits::maximumDefaultsFileBytes);
    if (!bytes) {
        read.problem = bytes.error().description;
        switch (bytes.error().code) {
            case ENOENT: read.outcome = StoredRead::Outcome::missing; break;
            case EFBIG: read.outcome = StoredRead::Outcome::unreadable; break;
            default: read.outcome = StoredRead::Outcome::failed; break;
        }
        return read;
    }
    try {
        read.values = parseJSON(bytes.value());
        if (read.values.is_object()) {
            read.outcome = StoredRead::Outcome::values;
            return read;
        }
        read.problem = "it does not hold a dictionary";
    } catch (const DecodingError& error) {
        const DecodingError* underlying = error.underlyingDecodingError();
        read.problem = underlying ? underlying->debugDescription() : error.debugDescription();
    }
    read.values = nullptr;
    read.outcome = StoredRead::Outcome::unreadable;
    return read;
}

// Moves the file to the first free name of <file>.unreadable, <file>.unreadable-2, ...: an
// earlier unreadable copy is never replaced. None when it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
    constexpr int attempts = 1000;
    for (int number = 1; number <= attempts; ++number) {
        std::filesystem::path aside = file;
        aside += number == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(number);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
        // A file system without the no-replace rename: a new link fails on a taken name as well.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
            return aside;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// An exclusive lock on <file>.lock, shared by every process that writes the suite.
class SuiteLock {
public:
    explicit SuiteLock(const std::filesystem::path& file) {
        std::filesystem::path lockPath = file;
        lockPath += ".lock";
        descriptor_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor_ < 0) {
            error_ = FileError::fromErrno(errno, "Could not open the lock file", lockPath);
            return;
        }
        while (::flock(descriptor_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = FileError::fromErrno(errno, "Could not lock", lockPath);
            return;
        }
    }
    ~SuiteLock() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    SuiteLock(const SuiteLock&) = delete;
    SuiteLock& operator=(const SuiteLock&) = delete;

    const std::optional<FileError>& error() const { return error_; }

private:
    int descriptor_ = -1;
    std::optional<FileError> error_;
};

// Reads the file with the lock held; an unreadable file is moved aside (one log line), since
// the next write would destroy what the user may want back.
StoredRead readStoredLocked(const std::filesystem::path& file) {
    StoredRead read = readStored(file);
    if (read.outcome != StoredRead::Outcome::unreadable) return read;
    auto aside = moveAside(file);
    if (!aside) {
        logf("UserDefaults: %s could not be decoded (%s) nor moved aside; it is not written over", file.c_str(),
             read.problem.c_str());
        read.outcome = StoredRead::Outcome::failed;
        return read;
    }
    logf("UserDefaults: %s could not be decoded (%s); using empty defaults (kept as %s)", file.c_str(),
         read.problem.c_str(), aside->c_str());
    read.outcome = StoredRead::Outcome::setAside;
    return read;
}

int64_t clampedInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults& shared = suite(StandardFolders::bundleIdentifier().value_or("Unknown"));
    return shared;
}

UserDefaults& UserDefaults::suite(const std::string& name) {
    static std::mutex mutex;
    // Never destroyed: writes queued at exit still reach their store.
    static auto* suites = new std::map<std::string, UserDefaults*>();
    std::lock_guard lock(mutex);
    auto found = suites->find(name);
    if (found != suites->end()) return *found->second;
    auto* created = new UserDefaults(name, StandardFolders::config() / "quillora");
    suites->emplace(name, created);
    return *created;
}

UserDefaults::UserDefaults(std::string suiteName, std::filesystem::path folder)
    : suiteName_(std::move(suiteName)), folder_(std::move(folder)), state_(std::make_unique<State>()) {
    // Suite names come from the program, but one that is not a clean file name is refused
    // rather than bent into one that another suite might have.
    if (SafePath::sanitizedComponent(suiteName_) == suiteName_)
        filePath_ = folder_ / (suiteName_ + ".json");
    else
        logf("UserDefaults: suite name \"%s\" cannot name a file; its values are kept in memory only",
             suiteName_.c_str());
    readFile();
}

UserDefaults::~UserDefaults() { flush(); }

void UserDefaults::readFile() {
    if (filePath_.empty()) return;
    StoredRead read = readStored(filePath_);
    if (read.outcome == StoredRead::Outcome::unreadable) {
        // Moved only under the lock, so that no other process's fresh file is moved instead.
        SuiteLock lock(filePath_);
        if (lock.error()) {
            read.outcome = StoredRead::Outcome::failed;
            read.problem = lock.error()->description;
        } else {
            read = readStoredLocked(filePath_);
        }
    }
    if (read.outcome == StoredRead::Outcome::failed) {
        logf("UserDefaults: could not read %s (%s); keeping the values read last", filePath_.c_str(),
             read.problem.c_str());
        return;
    }
    nlohmann::json stored =
        read.outcome == StoredRead::Outcome::values ? std::move(read.values) : nlohmann::json::object();
    std::lock_guard lock(state_->mutex);
    // Changes not yet written stay over what was read.
    for (const auto& [key, number] : state_->changed) {
        auto found = state_->values.find(key);
        if (found != state_->values.end())
            stored[key] = *found;
        else
            stored.erase(key);
    }
    state_->values = std::move(stored);
}

std::optional<nlohmann::json> UserDefaults::lookUp(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    for (const nlohmann::json* domain : {&state_->values, &state_->registered}) {
        const auto& object = domain->get_ref<const nlohmann::json::object_t&>();
        auto found = object.find(key);
        if (found != object.end()) return found->second;
    }
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true")) return true;
        auto number = leadingNumber(text);
        return number && *number != 0;
    }
    return false;
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number()) return clampedInteger(value->get<double>());
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return clampedInteger(leadingNumber(value->get_ref<const std::string&>()).value_or(0));
    return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return leadingNumber(value->get_ref<const std::string&>()).value_or(0);
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    auto value = lookUp(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
    if (value->is_number()) return value->dump();
    return std::nullopt;
}

std::optional<nlohmann::json> UserDefaults::objectForKey(std::string_view key) const { return lookUp(key); }

void UserDefaults::setValue(std::string_view key, const nlohmann::json& value) {
    if (value.is_null()) {
        removeObject(key);
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->values[std::string(key)] = value;
        noteChange(key);
    }
    scheduleWrite();
}

void UserDefaults::setBool(std::string_view key, bool value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setInteger(std::string_view key, int64_t value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setDouble(std::string_view key, double value) { setValue(key, nlohmann::json(value)); }

void UserDefaults::setString(std::string_view key, std::string_view value) {
    setValue(key, nlohmann::json(std::string(value)));
}

void UserDefaults::removeObject(std::string_view key) {
    {
        std::lock_guard lock(state_->mutex);
        auto& object = state_->values.get_ref<nlohmann::json::object_t&>();
        auto found = object.find(key);
        if (found == object.end()) return;
        object.erase(found);
        noteChange(key);
    }
    scheduleWrite();
}

void UserDefaults::registerDefaults(const std::map<std::string, nlohmann::json>& defaults) {
    std::lock_guard lock(state_->mutex);
    for (const auto& [key, value] : defaults) state_->registered[key] = value;
}

void UserDefaults::noteChange(std::string_view key) {
    uint64_t number = ++state_->changeCount;
    auto found = state_->changed.find(key);
    if (found != state_->changed.end())
        found->second = number;
    else
        state_->changed.emplace(std::string(key), number);
}

void UserDefaults::scheduleWrite() {
    if (filePath_.empty()) return;
    writeQueue().perform(filePath_, [this] { return writeMerged(); });
}

std::optional<FileError> UserDefaults::writeMerged() {
    std::error_code ignored;  // a missing folder shows up as the lock's own error
    std::filesystem::create_directories(folder_, ignored);
    SuiteLock lock(filePath_);
    if (lock.error()) return lock.error();
    StoredRead read = readStoredLocked(filePath_);
    if (read.outcome == StoredRead::Outcome::failed) {
        // The changes wait for a write that can read the file first.
        return FileError{0, "UserDefaults: not writing " + filePath_.string() + ", which could not be read (" +
                                read.problem + ")"};
    }

    std::string bytes;
    std::map<std::string, uint64_t, std::less<>> written;
    {
        std::lock_guard stateLock(state_->mutex);
        // The file's keys, with this store's changes over them. An unreadable file that was
        // moved aside gives no keys: this store's own values stand in for them.
        nlohmann::json merged;
        switch (read.outcome) {
            case StoredRead::Outcome::values: merged = std::move(read.values); break;
            case StoredRead::Outcome::setAside: merged = state_->values; break;
            default: merged = nlohmann::json::object(); break;
        }
        for (const auto& [key, number] : state_->changed) {
            auto found = state_->values.find(key);
            if (found != state_->values.end())
                merged[key] = *found;
            else
                merged.erase(key);
        }
        state_->values = std::move(merged);
        bytes = dumpJSON(state_->values);
        written = state_->changed;
    }
    std::optional<FileError> error = AtomicFile::write(filePath_, bytes);
    if (!error) {
        std::lock_guard stateLock(state_->mutex);
        for (const auto& [key, number] : written) {
            auto found = state_->changed.find(key);
            if (found != state_->changed.end() && found->second == number) state_->changed.erase(found);
        }
    }
    return error;
}

void UserDefaults::flush() {
    if (!filePath_.empty()) writeQueue().flush();
}

void UserDefaults::reload() {
    flush();
    readFile();
}

}  // namespace quillora
