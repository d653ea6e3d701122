#include "model/values/playlists/PlaylistUndo.h"

#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

// Main thread only, like the undo manager itself.
std::weak_ptr<UndoManager>& managerSlot() {
    static std::weak_ptr<UndoManager> manager;
    return manager;
}

std::optional<std::string>& actionNameSlot() {
    static std::optional<std::string> name;
    return name;
}

}  // namespace

std::shared_ptr<UndoManager> PlaylistUndo::undoManager() { return managerSlot().lock(); }

void PlaylistUndo::setUndoManager(std::weak_ptr<UndoManager> manager) { managerSlot() = std::move(manager); }

const std::optional<std::string>& PlaylistUndo::actionNameInProgress() { return actionNameSlot(); }

void PlaylistUndo::setActionNameInProgress(std::optional<std::string> name) { actionNameSlot() = std::move(name); }

}  // namespace quillora
