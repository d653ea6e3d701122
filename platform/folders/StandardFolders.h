#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillora {

// The user's standard folders, after the XDG base-directory rules, and the application's
// bundle identifier. Everything is read on each call (cheap), so overrides apply at once.
class StandardFolders {
public:
    enum class Folder { home, documents, applicationSupport, caches, config };

    static constexpr const char* defaultBundleIdentifier = "com.quillora.Quillora";

    // $HOME, else the account's home folder.
    static std::filesystem::path home();
    // XDG_DOCUMENTS_DIR from user-dirs.dirs in the config folder, else home/Documents.
    static std::filesystem::path documents();
    // $XDG_DATA_HOME, else home/.local/share: where the platform's Application Support lies.
    static std::filesystem::path applicationSupport();
    // $XDG_CACHE_HOME, else home/.cache.
    static std::filesystem::path caches();
    // $XDG_CONFIG_HOME, else home/.config.
    static std::filesystem::path config();
    static std::filesystem::path folder(Folder folder);

    // A setting; none stands for a bundle without an identifier.
    static std::optional<std::string> bundleIdentifier();
    static void setBundleIdentifier(std::optional<std::string> identifier);

    // Explicit overrides, for tests and launch options. An overridden home also stops the
    // environment from being read: every folder not overridden itself derives from that home,
    // so a test with a temporary home never touches the real user's folders.
    static void setOverride(Folder folder, std::optional<std::filesystem::path> path);
    // Clears every override and restores the default bundle identifier.
    static void resetOverrides();
};

}  // namespace quillora
