#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/files/FileError.h"

namespace quillora {

// A key store per suite, kept as a JSON file (<config>/quillora/<suite>.json). Keys are used
// exactly as given. Reads come from memory; changes are written atomically on one serial
// queue, coalesced, so a burst of changes costs one write. Thread-safe.
// Several processes may share a suite (the application and its audio plug-in): each write
// reads the file again under a lock (<suite>.json.lock) and writes the keys this store changed
// over what the file holds. A file that cannot be read is never written over.
class UserDefaults {
public:
    // The suite that the application and the audio plug-in both open.
    static constexpr const char* appGroupSuiteName = "group.com.quillora.Quillora";

    // The application's own suite, named after the bundle identifier at first use.
    static UserDefaults& standard();
    // The process-wide store of a named suite.
    static UserDefaults& suite(const std::string& name);
    static UserDefaults& appGroup() { return suite(appGroupSuiteName); }

    // A store over <folder>/<suiteName>.json, for tests with a private folder. A file that
    // cannot be decoded, or is too large for one, gives an empty store and one log line (it is
    // kept as ".unreadable", or ".unreadable-2" and on when that name is taken).
    UserDefaults(std::string suiteName, std::filesystem::path folder);
    // Finishes the writes already queued.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The platform's conversions: a number, a bool or a numeric text is read as asked;
    // anything else (or nothing) gives false, 0, 0.0 or none.
    bool boolForKey(std::string_view key) const;
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<nlohmann::json> objectForKey(std::string_view key) const;

    // Setting null removes the key.
    void setValue(std::string_view key, const nlohmann::json& value);
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, int64_t value);
    void setDouble(std::string_view key, double value);
    void setString(std::string_view key, std::string_view value);
    void removeObject(std::string_view key);

    // Values returned for keys that hold nothing; never written to the file.
    void registerDefaults(const std::map<std::string, nlohmann::json>& defaults);

    // Waits until every change so far is on disk.
    void flush();
    // Reads the file again, for changes that another process wrote. Changes not yet written
    // stay; a file that cannot be opened keeps the values read last.
    void reload();

    const std::string& suiteName() const { return suiteName_; }
    // Empty when the suite name cannot be a file name: the store then lives in memory only.
    const std::filesystem::path& filePath() const { return filePath_; }

private:
    struct State;

    std::optional<nlohmann::json> lookUp(std::string_view key) const;
    void noteChange(std::string_view key);
    void scheduleWrite();
    void readFile();
    std::optional<FileError> writeMerged();

    std::string suiteName_;
    std::filesystem::path folder_;
    std::filesystem::path filePath_;
    std::unique_ptr<State> state_;
};

}  // namespace quillora
