#include "platform/folders/StandardFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace quillora {
namespace {

struct Settings {
    std::mutex mutex;
    std::map<StandardFolders::Folder, std::filesystem::path> overrides;
    std::optional<std::string> bundleIdentifier = StandardFolders::defaultBundleIdentifier;
};

Settings& settings() {
    static auto* shared = new Settings();  // outlives static destructors of callers
    return *shared;
}

std::optional<std::filesystem::path> overrideFor(StandardFolders::Folder folder) {
    Settings& shared = settings();
    std::lock_guard lock(shared.mutex);
    auto found = shared.overrides.find(folder);
    if (found == shared.overrides.end()) return std::nullopt;
    return found->second;
}

bool homeIsOverridden() { return overrideFor(StandardFolders::Folder::home).has_value(); }

// An XDG variable counts only when set to an absolute path; relative values are ignored.
std::optional<std::filesystem::path> absoluteEnvironmentPath(const char* name) {
    if (homeIsOverridden()) return std::nullopt;
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return result->pw_dir;
    return "/";
}

// The value of one line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents" (shell quoting).
std::optional<std::filesystem::path> userDirsEntry(const std::filesystem::path& file, std::string_view key,
                                                   const std::filesystem::path& home) {
    std::ifstream in(file);
    std::string line;
    std::optional<std::filesystem::path> found;
    while (std::getline(in, line)) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        if (!text.starts_with(key) || text.substr(key.size(), 2) != "=\"") continue;
        text.remove_prefix(key.size() + 2);
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                value.push_back(text[++i]);
            } else if (text[i] == '"') {
                closed = true;
                break;
            } else {
                value.push_back(text[i]);
            }
        }
        if (!closed) continue;
        if (value.starts_with("$HOME")) {
            std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/') continue;
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (value.starts_with("/")) {
            found = std::filesystem::path(value);
        }
        // The last valid line wins, as the shell would have it.
    }
    return found;
}

}  // namespace

std::filesystem::path StandardFolders::home() {
    if (auto path = overrideFor(Folder::home)) return *path;
    const char* value = std::getenv("HOME");
    if (value && value[0] == '/') return value;
    return accountHome();
}

std::filesystem::path StandardFolders::config() {
    if (auto path = overrideFor(Folder::config)) return *path;
    if (auto path = absoluteEnvironmentPath("XDG_CONFIG_HOME")) return *path;
    return home() / ".config";
}

std::filesystem::path StandardFolders::documents() {
    if (auto path = overrideFor(Folder::documents)) return *path;
    std::filesystem::path userHome = home();
    if (auto path = userDirsEntry(config() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR", userHome)) return *path;
    return userHome / "Documents";
}

std::filesystem::path StandardFolders::applicationSupport() {
    if (auto path = overrideFor(Folder::applicationSupport)) return *path;
    if (auto path = absoluteEnvironmentPath("XDG_DATA_HOME")) return *path;
    return home() / ".local" / "share";
}

std::filesystem::path StandardFolders::caches() {
    if (auto path = overrideFor(Folder::caches)) return *path;
    if (auto path = absoluteEnvironmentPath("XDG_CACHE_HOME")) return *path;
    return home() / ".cache";
}

std::filesystem::path StandardFolders::folder(Folder folder) {
    switch (folder) {
        case Folder::home: return home();
        case Folder::documents: return documents();
        case Folder::applicationSupport: return applicationSupport();
        case Folder::caches: return caches();
        case Folder::config: return config();
    }
    return home();
}

std::optional<std::string> StandardFolders::bundleIdentifier() {
    Settings& shared = settings();
    std::lock_guard lock(shared.mutex);
    return shared.bundleIdentifier;
}

void StandardFolders::setBundleIdentifier(std::optional<std::string> identifier) {
    Settings& shared = settings();
    std::lock_guard lock(shared.mutex);
    shared.bundleIdentifier = std::move(identifier);
}

void StandardFolders::setOverride(Folder folder, std::optional<std::filesystem::path> path) {
    Settings& shared = settings();
    std::lock_guard lock(shared.mutex);
    if (path)
        shared.overrides[folder] = std::move(*path);
    else
        shared.overrides.erase(folder);
}

void StandardFolders::resetOverrides() {
    Settings& shared = settings();
    std::lock_guard lock(shared.mutex);
    shared.overrides.clear();
    shared.bundleIdentifier = defaultBundleIdentifier;
}

}  // namespace quillora
