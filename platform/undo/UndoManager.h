#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <sigc++/signal.h>

namespace quillora {

// The one undo manager of the program. The model registers undo steps as closures with a
// target and an action name; the interface only shows the names and triggers undo and redo.
//
// Steps registered while undoing become the redo step; steps registered while redoing become
// the next undo step. Registrations are collected into groups: an explicit group spans
// beginUndoGrouping/endUndoGrouping, and with groupsByEvent a registration outside any group
// opens one that closes at the end of the current main-queue turn (or when undo is asked for).
// Undoing a group runs its closures newest first. Main thread only.
class UndoManager {
public:
    using Action = std::function<void()>;

    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Registers the closure as one undo step (the redo step while undoing). The target only
    // serves removeAllActions(target).
    void registerUndo(const void* target, Action action);
    // Names the group being built, or else the newest group of the stack that registrations
    // currently go to.
    void setActionName(std::string_view name);
    // Registers the step on the given manager (nothing without one) and names it when the
    // name is not empty.
    static void registerUndoAction(std::string_view actionName, Action action, UndoManager* undoManager,
                                   const void* target = nullptr);

    void beginUndoGrouping();
    // Closes the innermost group; a group without steps is dropped.
    void endUndoGrouping();
    int groupingLevel() const;
    bool groupsByEvent() const;
    void setGroupsByEvent(bool groupsByEvent);

    // How many groups each stack keeps (0: no limit); the oldest go first.
    int levelsOfUndo() const;
    void setLevelsOfUndo(int levels);

    bool canUndo() const;
    bool canRedo() const;
    // Runs the newest undo group. Does nothing while an explicit group is open or while
    // undoing or redoing.
    void undo();
    void redo();
    bool isUndoing() const;
    bool isRedoing() const;
    const std::string& undoActionName() const;
    const std::string& redoActionName() const;
    size_t undoCount() const;
    size_t redoCount() const;

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

    void removeAllActions();
    void removeAllActions(const void* target);

    // Emitted after the stacks changed: a group closed, an undo or redo ran, actions removed.
    sigc::signal<void()> changed;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quillora
