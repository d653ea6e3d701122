#include "model/project/ProjectFolder.h"

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/project/Project.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/dispatch/DelayedWork.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/files/SafePath.h"
#include "platform/files/WholeFile.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The local paths of custom shaders that the slots under these parts of the written document
// use. Walked from the document so that every list a slot can sit in is met, nested ones too.
std::vector<std::string> customShaderPaths(const nlohmann::json& document) {
    std::vector<std::string> paths;
    std::vector<const nlohmann::json*> pending;
    for (const char* key : {"embedded_chains", "master_track", "tracks"})
        if (auto part = document.find(key); part != document.end()) pending.push_back(&*part);
    while (!pending.empty()) {
        const nlohmann::json* value = pending.back();
        pending.pop_back();
        if (value->is_object()) {
            if (auto source = value->find("isf_source"); source != value->end() && source->is_object()) {
                if (auto custom = source->find("custom"); custom != source->end() && custom->is_object()) {
                    auto path = custom->find("localPath");
                    if (path != custom->end() && path->is_string()) paths.push_back(path->get<std::string>());
                }
            }
            // Reversed, so that the walk meets parts in document order.
            std::vector<const nlohmann::json*> children;
            for (const auto& [key, child] : value->items())
                if (child.is_structured()) children.push_back(&child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        } else if (value->is_array()) {
            for (auto child = value->rbegin(); child != value->rend(); ++child)
                if (child->is_structured()) pending.push_back(&*child);
        }
    }
    return paths;
}

// Keeps the first file of a name; a different file of the same name is left out with a log line.
void storeShader(std::map<std::string, std::string>& shaders, const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return;
    auto content = WholeFile::read(path, limits::maximumShaderSourceBytes);
    if (!content) return;
    std::string name = path.filename().string();
    auto [stored, inserted] = shaders.try_emplace(name, content.take());
    if (!inserted && stored->second != content.value())
        logf("[PROJECT] two shader files are named \"%s\"; the folder keeps the first", name.c_str());
}

std::optional<FileError> makeFolder(const fs::path& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return FileError::fromErrno(errno, "Could not create", path);
    return std::nullopt;
}

}  // namespace

namespace {
std::mutex temporaryFolderLock;
std::optional<fs::path> temporaryFolderOverride;
}  // namespace

void ProjectFolder::setTemporaryFolder(std::optional<fs::path> folder) {
    std::lock_guard lock(temporaryFolderLock);
    temporaryFolderOverride = std::move(folder);
}

ProjectSaveSnapshot ProjectFolder::makeSaveSnapshot(Project& project) {
    ProjectSaveSnapshot snapshot;
    nlohmann::json document = encodeToJSON(project);
    snapshot.document = dumpJSON(document);
    std::error_code error;
    fs::path temporary = [&] {
        std::lock_guard lock(temporaryFolderLock);
        return temporaryFolderOverride ? *temporaryFolderOverride : fs::temp_directory_path(error);
    }();
    for (const std::string& text : customShaderPaths(document)) {
        fs::path path(text);
        if (!path.is_absolute()) continue;
        if (!error && SafePath::isInside(temporary, path)) continue;
        storeShader(snapshot.shaders, path);
        // Only the final extension is replaced: "a.b.fs" pairs with "a.b.vs".
        storeShader(snapshot.shaders, fs::path(path).replace_extension("vs"));
    }
    snapshot.preMigrationBackup = project.preMigrationBackup;
    snapshot.preWorldMigrationBackup = project.preWorldMigrationBackup;
    return snapshot;
}

std::optional<FileError> ProjectFolder::write(const ProjectSaveSnapshot& snapshot, const fs::path& folder,
                                              const std::optional<std::string>& autosaveName) {
    fs::path parent = folder.parent_path();
    if (parent.empty()) parent = ".";
    // Beside the target, so the exchange stays inside one file system.
    std::string pattern = (parent / ("." + folder.filename().string() + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return FileError::fromErrno(errno, "Could not create a folder beside", folder);
    fs::path staging(pattern);
    auto discard = [&staging] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    auto fail = [&](FileError error) -> std::optional<FileError> {
        discard();
        logf("[PROJECT] could not write %s: %s", folder.c_str(), error.description.c_str());
        return error;
    };
    if (::chmod(staging.c_str(), 0755) != 0) return fail(FileError::fromErrno(errno, "Could not open up", staging));

    if (auto error = AtomicFile::write(staging / documentName, snapshot.document)) return fail(*error);
    if (auto error = makeFolder(staging / shadersName)) return fail(*error);
    for (const auto& [name, content] : snapshot.shaders) {
        // Names come from paths stored in the document: at most one clean component each.
        auto path = SafePath::join(staging / shadersName, name);
        if (!path) continue;
        if (auto error = AtomicFile::write(*path, content)) return fail(*error);
    }
    if (snapshot.preMigrationBackup)
        if (auto error = AtomicFile::write(staging / "project-pre-points.json", *snapshot.preMigrationBackup))
            return fail(*error);
    if (snapshot.preWorldMigrationBackup)
        if (auto error = AtomicFile::write(staging / "project-pre-world.json", *snapshot.preWorldMigrationBackup))
            return fail(*error);
    if (autosaveName)
        if (auto error = AtomicFile::write(staging / autosaveNameFile, *autosaveName)) return fail(*error);

    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error))) {
        // The new folder and the old one swap places at once; the old one then goes.
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
            return fail(FileError::fromErrno(errno, "Could not replace", folder));
        discard();
        return std::nullopt;
    }
    if (::rename(staging.c_str(), folder.c_str()) != 0) return fail(FileError::fromErrno(errno, "Could not move into place", folder));
    return std::nullopt;
}

void ProjectFolder::writeAutosave(ProjectSaveSnapshot snapshot, std::optional<std::string> name,
                                  const fs::path& scratchFolder,
                                  std::function<void(const std::optional<FileError>&)> completion) {
    fs::path target = scratchFolder / autosaveFolderName;
    FileWriteQueue::shared().perform(
        target,
        [snapshot = std::move(snapshot), name = std::move(name), target, scratchFolder]() -> std::optional<FileError> {
            std::error_code error;
            fs::create_directories(scratchFolder, error);
            if (error) return FileError{error.value(), "Could not create " + scratchFolder.string() + ": " + error.message()};
            return write(snapshot, target, name);
        },
        std::move(completion));
}

namespace {

void scheduleAutosaveTick(std::weak_ptr<Project> weak, std::shared_ptr<std::atomic<uint64_t>> generation,
                          uint64_t started, double interval) {
    DelayedWork::schedule(interval, [weak, generation, started, interval] {
        MainQueue::async([weak, generation, started, interval] {
            auto project = weak.lock();
            if (!project || generation->load() != started) return;
            project->autosaveTick();
            scheduleAutosaveTick(weak, generation, started, interval);
        });
    });
}

}  // namespace

void Project::startAutosaveTimer(fs::path scratchFolder, double intervalSeconds) {
    autosaveScratchFolder_ = std::move(scratchFolder);
    uint64_t started = ++*autosaveGeneration_;
    scheduleAutosaveTick(weak_from_this(), autosaveGeneration_, started, intervalSeconds);
}

void Project::stopAutosaveTimer() { ++*autosaveGeneration_; }

void Project::autosaveTick() {
    if (isStudioPreviewActive || autosaveScratchFolder_.empty()) return;
    ProjectSaveSnapshot snapshot;
    try {
        snapshot = ProjectFolder::makeSaveSnapshot(*this);
    } catch (const EncodingError& error) {
        logf("[PROJECT] autosave skipped: %s", error.what());
        return;
    }
    std::optional<std::string> name;
    if (auto saveInfo = retainedParts.find("save_info"); saveInfo != retainedParts.end() && saveInfo->second.isObject()) {
        auto stored = saveInfo->second.json().find("name");
        if (stored != saveInfo->second.json().end() && stored->is_string()) name = stored->get<std::string>();
    }
    ProjectFolder::writeAutosave(std::move(snapshot), std::move(name), autosaveScratchFolder_);
}

FileResult<std::shared_ptr<Project>> ProjectFolder::read(const fs::path& folder) {
    fs::path document = folder / documentName;
    auto refuse = [&document](const std::string& what) {
        return FileError{EINVAL, "The project document " + document.string() + " " + what};
    };
    std::error_code error;
    if (!fs::is_directory(folder, error)) return refuse("cannot be read: the project is not a folder");
    if (!fs::is_regular_file(document, error)) return refuse("is missing");
    auto bytes = WholeFile::read(document, limits::maximumDocumentBytes);
    if (!bytes) return FileError{bytes.error().code, "The project document " + document.string() + " cannot be read: " +
                                                         bytes.error().description};
    try {
        return decodeFromBytes<std::shared_ptr<Project>>(bytes.value());
    } catch (const DecodingError& decodingError) {
        if (decodingError.kind() == DecodingError::Kind::dataCorrupted && decodingError.codingPath().empty())
            return refuse("is not valid JSON (truncated or damaged)");
        if (decodingError.kind() == DecodingError::Kind::typeMismatch && decodingError.codingPath().empty() &&
            decodingError.typeName() != "Project")
            return refuse("does not hold a project (the document is not a JSON object)");
        return refuse("cannot be read: " + decodingError.debugDescription());
    }
}

}  // namespace quillora
