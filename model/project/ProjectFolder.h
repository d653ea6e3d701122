#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/FileError.h"
#include "platform/files/FileResult.h"

namespace quillora {

class Project;

// What a save writes into a project folder, collected on the main thread so that the folder
// can be written elsewhere: the document, the custom shaders its slots use and the migration
// backups.
struct ProjectSaveSnapshot {
    std::string document;
    // File name to content; the first file of a name is kept when another has different content.
    std::map<std::string, std::string> shaders;
    std::optional<std::string> preMigrationBackup;
    std::optional<std::string> preWorldMigrationBackup;
};

// A project on disk: a ".zor" folder holding the document "project", a "shaders" folder and
// the migration backups.
class ProjectFolder {
public:
    static constexpr const char* documentName = "project";
    static constexpr const char* shadersName = "shaders";
    static constexpr const char* autosaveFolderName = "Current Project.zor";
    static constexpr const char* autosaveNameFile = "autosave-name.txt";

    // Main thread. Throws the encoder's error. Custom shader files of every slot (tracks, their
    // locked lists, the master track and the embedded chains) are read, except those under the
    // system's temporary folder; a companion ".vs" file beside one is read too.
    static ProjectSaveSnapshot makeSaveSnapshot(Project& project);
    // The folder whose shader files a save leaves out; none means the system's temporary folder.
    static void setTemporaryFolder(std::optional<std::filesystem::path> folder);

    // Writes the folder as one unit: everything goes into a private folder beside the target,
    // which then takes the target's place in one exchange. The old folder stays whole until the
    // new one is complete; none on success.
    [[nodiscard]] static std::optional<FileError> write(const ProjectSaveSnapshot& snapshot,
                                                        const std::filesystem::path& folder,
                                                        const std::optional<std::string>& autosaveName = std::nullopt);

    // Queues the write of "Current Project.zor" in the scratch folder on the shared write queue,
    // so saves never overlap; a failure is logged and handed to the completion.
    static void writeAutosave(ProjectSaveSnapshot snapshot, std::optional<std::string> name,
                              const std::filesystem::path& scratchFolder,
                              std::function<void(const std::optional<FileError>&)> completion = {});

    // Reads the folder's document. A missing, truncated or unreadable document, or one of another
    // type or a newer format, gives an error naming the file and what was wrong. Reads only.
    static FileResult<std::shared_ptr<Project>> read(const std::filesystem::path& folder);
};

}  // namespace quillora
