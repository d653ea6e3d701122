#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quillora {

struct SequencerPreset;

// The application's folders outside a project: one in the user's Documents folder for what
// the user handles, one in Application Support for the program's own libraries and caches.
// Static operations only; its one state is the process-wide folder cache.
class QuilloraFileManager {
public:
    enum class SubFolder {
        projects,
        groups,
        recordings,
        captures,
        music,
        video,
        cache,
        tracks,
        chains,
        tallis,
        favorites,
        mappings,
        projectTmp,
        shaders,
        shadersTemp,
        shaderCache,
        shaderProfiles,
        customISF,
        synthUserPresets,
        sequencerUserPresets,
        sounds,
        luts,
        plugins,
        pluginSupport,
        pluginDev,
        importedMedia,
        templates,
    };

    static constexpr SubFolder allSubFolders[] = {
        SubFolder::projects,         SubFolder::groups,           SubFolder::recordings,
        SubFolder::captures,         SubFolder::music,            SubFolder::video,
        SubFolder::cache,            SubFolder::tracks,           SubFolder::chains,
        SubFolder::tallis,           SubFolder::favorites,        SubFolder::mappings,
        SubFolder::projectTmp,       SubFolder::shaders,          SubFolder::shadersTemp,
        SubFolder::shaderCache,      SubFolder::shaderProfiles,   SubFolder::customISF,
        SubFolder::synthUserPresets, SubFolder::sequencerUserPresets, SubFolder::sounds,
        SubFolder::luts,             SubFolder::plugins,          SubFolder::pluginSupport,
        SubFolder::pluginDev,        SubFolder::importedMedia,    SubFolder::templates,
    };

    // The folder's name on disk, spelled exactly ("Sounds", "Plugins (Dev)", "Imported Media").
    static std::string_view rawValue(SubFolder folder);
    // Exact match only: a wrong capitalisation gives none.
    static std::optional<SubFolder> subFolderFromRawValue(std::string_view rawValue);
    // Whether the folder lies in Documents (else in Application Support); fixed per case.
    static bool liesInDocuments(SubFolder folder);

    // Documents or Application Support, plus "Quillora" (or "Tallis" for the sister edition,
    // when allowed and the bundle identifier contains "Tallis"). Creates nothing.
    static std::filesystem::path baseFolderURL(bool inDocuments, bool allowSisterEdition);

    // The folder's location; it exists on disk after the first call, which is remembered for
    // the life of the process (later calls touch no disk). Callable from any thread. A folder
    // that cannot be created is logged once and its expected location returned anyway.
    static std::filesystem::path folderURL(SubFolder folder);

    // The same path with each component spelled as found on disk where the given spelling
    // does not exist (a case-insensitive match); an existing path comes back unchanged.
    static std::filesystem::path resolvingExistingCase(const std::filesystem::path& url);

    // Sequencer presets: one JSON file per preset, named by its id, in sequencerUserPresets.
    // Writes are atomic; failures are logged and otherwise ignored.
    static void saveSequencerPreset(const SequencerPreset& preset);
    static void deleteSequencerPreset(std::string_view id);
    // The presets that decode, oldest file first; unreadable files are skipped with a log line.
    static std::vector<SequencerPreset> loadSequencerPresets();

    // Empties the folder cache. Tests only.
    static void resetCacheForTesting();
};

}  // namespace quillora

template <>
struct std::hash<quillora::QuilloraFileManager::SubFolder> {
    size_t operator()(quillora::QuilloraFileManager::SubFolder folder) const noexcept {
        return std::hash<std::string_view>()(quillora::QuilloraFileManager::rawValue(folder));
    }
};
