#pragma once

#include <memory>
#include <optional>
#include <string>

namespace quillora {

class UndoManager;

// The undo manager that playlist list changes register with, held weakly. Empty until the
// application's window installs it; while empty, nothing is registered.
class PlaylistUndo {
public:
    static std::shared_ptr<UndoManager> undoManager();
    static void setUndoManager(std::weak_ptr<UndoManager> manager);

    // The name of the playlist undo or redo action that is running, if one is: the opposite
    // action it registers carries the same name.
    static const std::optional<std::string>& actionNameInProgress();
    static void setActionNameInProgress(std::optional<std::string> name);

    static constexpr const char* addActionName = "Add to Playlist";
    static constexpr const char* removeActionName = "Remove from Playlist";
};

}  // namespace quillora
