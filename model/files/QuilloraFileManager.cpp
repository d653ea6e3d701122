#include "model/files/QuilloraFileManager.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "model/modulation/SequencerPreset.h"
#include "platform/coding/JSONCoding.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SafePath.h"
#include "platform/files/WholeFile.h"
#include "platform/folders/StandardFolders.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

struct FolderCache {
    std::mutex lock;
    std::unordered_map<QuilloraFileManager::SubFolder, std::filesystem::path> folders;
};

FolderCache& folderCache() {
    static auto* cache = new FolderCache();  // made once, thread-safely; lives to the end
    return *cache;
}

// Decodes one UTF-8 character; malformed bytes stand for themselves.
char32_t nextCharacter(std::string_view text, size_t& at) {
    auto byte = static_cast<unsigned char>(text[at]);
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size()) length = 1;
    char32_t character = length == 1 ? byte : (byte & (0x7F >> length));
    for (size_t i = 1; i < length; ++i) {
        auto continuation = static_cast<unsigned char>(text[at + i]);
        if ((continuation & 0xC0) != 0x80) {
            at += 1;
            return byte;
        }
        character = (character << 6) | (continuation & 0x3F);
    }
    at += length;
    return character;
}

// Simple case folding for the scripts folder names are written in: Latin, Greek, Cyrillic.
char32_t foldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool evenIsUpper = !((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E));
        return (c % 2 == 0) == evenIsUpper ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (foldCase(nextCharacter(a, i)) != foldCase(nextCharacter(b, j))) return false;
    return i == a.size() && j == b.size();
}

}  // namespace

std::string_view QuilloraFileManager::rawValue(SubFolder folder) {
    switch (folder) {
        case SubFolder::projects: return "projects";
        case SubFolder::groups: return "groups";
        case SubFolder::recordings: return "recordings";
        case SubFolder::captures: return "captures";
        case SubFolder::music: return "music";
        case SubFolder::video: return "video";
        case SubFolder::cache: return "cache";
        case SubFolder::tracks: return "tracks";
        case SubFolder::chains: return "chains";
        case SubFolder::tallis: return "tallis";
        case SubFolder::favorites: return "favorites";
        case SubFolder::mappings: return "mappings";
        case SubFolder::projectTmp: return "projectTmp";
        case SubFolder::shaders: return "shaders";
        case SubFolder::shadersTemp: return "shadersTemp";
        case SubFolder::shaderCache: return "shaderCache";
        case SubFolder::shaderProfiles: return "shaderProfiles";
        case SubFolder::customISF: return "customISF";
        case SubFolder::synthUserPresets: return "synthUserPresets";
        case SubFolder::sequencerUserPresets: return "sequencerUserPresets";
        case SubFolder::sounds: return "Sounds";
        case SubFolder::luts: return "luts";
        case SubFolder::plugins: return "plugins";
        case SubFolder::pluginSupport: return "pluginSupport";
        case SubFolder::pluginDev: return "Plugins (Dev)";
        case SubFolder::importedMedia: return "Imported Media";
        case SubFolder::templates: return "Templates";
    }
    return "";
}

std::optional<QuilloraFileManager::SubFolder> QuilloraFileManager::subFolderFromRawValue(std::string_view text) {
    for (SubFolder folder : allSubFolders)
        if (rawValue(folder) == text) return folder;
    return std::nullopt;
}

bool QuilloraFileManager::liesInDocuments(SubFolder folder) {
    switch (folder) {
        case SubFolder::projects:
        case SubFolder::recordings:
        case SubFolder::captures:
        case SubFolder::music:
        case SubFolder::video:
        case SubFolder::customISF:
        case SubFolder::luts:
        case SubFolder::pluginDev:
        case SubFolder::importedMedia:
        case SubFolder::templates: return true;
        default: return false;
    }
}

std::filesystem::path QuilloraFileManager::baseFolderURL(bool inDocuments, bool allowSisterEdition) {
    std::string identifier = StandardFolders::bundleIdentifier().value_or("Unknown");
    const char* name = allowSisterEdition && identifier.find("Tallis") != std::string::npos ? "Tallis" : "Quillora";
    std::filesystem::path directory = inDocuments ? StandardFolders::documents() : StandardFolders::applicationSupport();
    return directory / name;
}

std::filesystem::path QuilloraFileManager::folderURL(SubFolder folder) {
    FolderCache& cache = folderCache();
    {
        std::lock_guard lock(cache.lock);
        auto found = cache.folders.find(folder);
        if (found != cache.folders.end()) return found->second;
    }
    // Not under the lock: two threads may both make the folder, and both get the same answer.
    std::filesystem::path url =
        baseFolderURL(liesInDocuments(folder), folder == SubFolder::tallis) / std::string(rawValue(folder));
    std::error_code error;
    std::filesystem::create_directories(url, error);
    if (error || !std::filesystem::is_directory(url))
        logf("QuilloraFileManager: could not create folder %s: %s", url.c_str(),
             error ? error.message().c_str() : "another item has its name");
    std::filesystem::path resolved = resolvingExistingCase(url);
    std::lock_guard lock(cache.lock);
    cache.folders[folder] = resolved;
    return resolved;
}

std::filesystem::path QuilloraFileManager::resolvingExistingCase(const std::filesystem::path& url) {
    std::error_code error;
    if (std::filesystem::exists(url, error)) return url;
    std::filesystem::path absolute = url.is_absolute() ? url : std::filesystem::absolute(url, error);
    if (error) return url;

    std::filesystem::path result = "/";
    bool first = true;
    for (const std::filesystem::path& part : absolute) {
        if (first) {  // the root
            first = false;
            continue;
        }
        std::string component = part.string();
        if (component.empty()) continue;
        std::string match = component;
        std::error_code listingError;
        // A spelling that exists as given is kept: on a case-sensitive volume a sibling that
        // differs only in case is another folder. A folder that cannot be listed keeps it too.
        if (std::filesystem::exists(result / component, listingError)) {
            result /= component;
            continue;
        }
        std::filesystem::directory_iterator listing(result, listingError);
        for (; !listingError && listing != std::filesystem::directory_iterator(); listing.increment(listingError)) {
            std::string name = listing->path().filename().string();
            if (equalIgnoringCase(name, component)) {
                match = name;
                break;
            }
        }
        result /= match;
    }
    return result;
}

void QuilloraFileManager::resetCacheForTesting() {
    FolderCache& cache = folderCache();
    std::lock_guard lock(cache.lock);
    cache.folders.clear();
}

namespace {

// The preset's file; none for an id that cannot name a file inside the folder.
std::optional<std::filesystem::path> sequencerPresetFile(std::string_view id) {
    return SafePath::join(QuilloraFileManager::folderURL(QuilloraFileManager::SubFolder::sequencerUserPresets),
                          std::string(id) + ".json");
}

}  // namespace

void QuilloraFileManager::saveSequencerPreset(const SequencerPreset& preset) {
    std::optional<std::filesystem::path> file = sequencerPresetFile(preset.id);
    if (!file) return;
    std::string bytes;
    try {
        bytes = encodeToBytes(preset);
    } catch (const EncodingError&) {
        return;
    }
    if (auto error = AtomicFile::write(*file, bytes))
        logLine("[SequencerPresets] " + error->description);
}

void QuilloraFileManager::deleteSequencerPreset(std::string_view id) {
    std::optional<std::filesystem::path> file = sequencerPresetFile(id);
    if (!file) return;
    std::error_code error;
    std::filesystem::remove(*file, error);
}

std::vector<SequencerPreset> QuilloraFileManager::loadSequencerPresets() {
    std::filesystem::path folder = folderURL(SubFolder::sequencerUserPresets);
    struct Candidate {
        std::filesystem::path path;
        std::filesystem::file_time_type modified;
    };
    std::vector<Candidate> candidates;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return {};
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".") || entry.path().extension() != ".json") continue;
        std::error_code timeError;
        auto modified = std::filesystem::last_write_time(entry.path(), timeError);
        // A file without a date counts as the earliest.
        candidates.push_back({entry.path(), timeError ? std::filesystem::file_time_type::min() : modified});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.modified < b.modified; });
    std::vector<SequencerPreset> presets;
    for (const Candidate& candidate : candidates) {
        FileResult<std::string> bytes = WholeFile::read(candidate.path, limits::maximumDocumentBytes);
        try {
            if (bytes) {
                presets.push_back(decodeFromBytes<SequencerPreset>(bytes.value()));
                continue;
            }
        } catch (const DecodingError&) {
        }
        logLine("[SequencerPresets] skipped unreadable preset file " + candidate.path.filename().string());
    }
    return presets;
}

}  // namespace quillora
