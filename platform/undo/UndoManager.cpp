#include "platform/undo/UndoManager.h"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quillora {

struct UndoManager::State {
    struct Step {
        const void* target;
        Action action;
    };
    struct Group {
        std::vector<Step> steps;
        std::string name;
        bool named = false;
    };
    enum class Mode { normal, undoing, redoing };

    std::deque<Group> undoStack;  // newest at the back
    std::deque<Group> redoStack;
    std::optional<Group> open;
    int level = 0;
    bool openIsImplicit = false;
    uint64_t implicitGeneration = 0;
    bool groupsByEvent = true;
    int levels = 0;
    int disabledCount = 0;
    Mode mode = Mode::normal;

    std::deque<Group>& destination() { return mode == Mode::undoing ? redoStack : undoStack; }

    void trim(std::deque<Group>& stack) const {
        if (levels <= 0) return;
        while (stack.size() > static_cast<size_t>(levels)) stack.pop_front();
    }

    // Returns whether a group reached a stack.
    bool closeOutermost() {
        Group group = std::move(*open);
        open.reset();
        level = 0;
        openIsImplicit = false;
        if (group.steps.empty()) return false;
        std::deque<Group>& stack = destination();
        stack.push_back(std::move(group));
        trim(stack);
        return true;
    }
};

namespace {
const std::string emptyName;
}

UndoManager::UndoManager() : state_(std::make_shared<State>()) {}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void* target, Action action) {
    State& s = *state_;
    if (s.disabledCount > 0 || !action) return;
    if (s.mode == State::Mode::normal) s.redoStack.clear();
    if (!s.open) {
        if (s.groupsByEvent && s.mode == State::Mode::normal) {
            s.open.emplace(State::Group{});
            s.level = 1;
            s.openIsImplicit = true;
            uint64_t generation = ++s.implicitGeneration;
            MainQueue::async([weak = std::weak_ptr<State>(state_), this, generation] {
                auto state = weak.lock();
                if (!state || !state->open || !state->openIsImplicit || state->implicitGeneration != generation) return;
                if (state->closeOutermost()) changed.emit();
            });
        } else {
            // Without event grouping every loose registration is a group of its own.
            State::Group group;
            group.steps.push_back({target, std::move(action)});
            std::deque<State::Group>& stack = s.destination();
            stack.push_back(std::move(group));
            s.trim(stack);
            changed.emit();
            return;
        }
    }
    s.open->steps.push_back({target, std::move(action)});
}

void UndoManager::setActionName(std::string_view name) {
    State& s = *state_;
    State::Group* group = nullptr;
    if (s.open)
        group = &*s.open;
    else if (!s.destination().empty())
        group = &s.destination().back();
    if (!group) return;
    group->name = std::string(name);
    group->named = true;
}

void UndoManager::registerUndoAction(std::string_view actionName, Action action, UndoManager* undoManager,
                                     const void* target) {
    if (!undoManager) return;
    undoManager->registerUndo(target, std::move(action));
    if (!actionName.empty()) undoManager->setActionName(actionName);
}

void UndoManager::beginUndoGrouping() {
    State& s = *state_;
    if (!s.open) {
        s.open.emplace(State::Group{});
        s.openIsImplicit = false;
    }
    ++s.level;
}

void UndoManager::endUndoGrouping() {
    State& s = *state_;
    if (!s.open || s.level == 0) return;
    if (--s.level > 0) return;
    if (s.closeOutermost()) changed.emit();
}

int UndoManager::groupingLevel() const { return state_->level; }

bool UndoManager::groupsByEvent() const { return state_->groupsByEvent; }

void UndoManager::setGroupsByEvent(bool groupsByEvent) { state_->groupsByEvent = groupsByEvent; }

int UndoManager::levelsOfUndo() const { return state_->levels; }

void UndoManager::setLevelsOfUndo(int levels) {
    State& s = *state_;
    s.levels = levels < 0 ? 0 : levels;
    s.trim(s.undoStack);
    s.trim(s.redoStack);
}

bool UndoManager::canUndo() const {
    const State& s = *state_;
    if (s.mode != State::Mode::normal) return false;
    if (s.open && s.openIsImplicit && !s.open->steps.empty()) return true;
    return !s.undoStack.empty();
}

bool UndoManager::canRedo() const {
    const State& s = *state_;
    return s.mode == State::Mode::normal && !s.redoStack.empty();
}

void UndoManager::undo() {
    State& s = *state_;
    if (s.mode != State::Mode::normal) return;
    if (s.open && s.openIsImplicit && s.level == 1) s.closeOutermost();
    if (s.open || s.undoStack.empty()) return;
    State::Group group = std::move(s.undoStack.back());
    s.undoStack.pop_back();
    auto keepAlive = state_;
    s.mode = State::Mode::undoing;
    s.open.emplace(State::Group{});
    s.level = 1;
    s.open->name = group.name;
    s.open->named = group.named;
    for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step) step->action();
    s.closeOutermost();
    s.mode = State::Mode::normal;
    changed.emit();
}

void UndoManager::redo() {
    State& s = *state_;
    if (s.mode != State::Mode::normal || s.open || s.redoStack.empty()) return;
    State::Group group = std::move(s.redoStack.back());
    s.redoStack.pop_back();
    auto keepAlive = state_;
    s.mode = State::Mode::redoing;
    s.open.emplace(State::Group{});
    s.level = 1;
    s.open->name = group.name;
    s.open->named = group.named;
    for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step) step->action();
    s.closeOutermost();
    s.mode = State::Mode::normal;
    changed.emit();
}

bool UndoManager::isUndoing() const { return state_->mode == State::Mode::undoing; }

bool UndoManager::isRedoing() const { return state_->mode == State::Mode::redoing; }

const std::string& UndoManager::undoActionName() const {
    const State& s = *state_;
    if (s.open && s.openIsImplicit && !s.open->steps.empty()) return s.open->name;
    return s.undoStack.empty() ? emptyName : s.undoStack.back().name;
}

const std::string& UndoManager::redoActionName() const {
    const State& s = *state_;
    return s.redoStack.empty() ? emptyName : s.redoStack.back().name;
}

size_t UndoManager::undoCount() const {
    const State& s = *state_;
    size_t pending = s.open && s.openIsImplicit && !s.open->steps.empty() && s.mode == State::Mode::normal ? 1 : 0;
    return s.undoStack.size() + pending;
}

size_t UndoManager::redoCount() const { return state_->redoStack.size(); }

void UndoManager::disableUndoRegistration() { ++state_->disabledCount; }

void UndoManager::enableUndoRegistration() {
    if (state_->disabledCount > 0) --state_->disabledCount;
}

bool UndoManager::isUndoRegistrationEnabled() const { return state_->disabledCount == 0; }

void UndoManager::removeAllActions() {
    State& s = *state_;
    s.undoStack.clear();
    s.redoStack.clear();
    if (s.open) s.open->steps.clear();
    changed.emit();
}

void UndoManager::removeAllActions(const void* target) {
    State& s = *state_;
    auto prune = [target](std::deque<State::Group>& stack) {
        for (State::Group& group : stack) std::erase_if(group.steps, [target](auto& step) { return step.target == target; });
        std::erase_if(stack, [](const State::Group& group) { return group.steps.empty(); });
    };
    prune(s.undoStack);
    prune(s.redoStack);
    if (s.open) std::erase_if(s.open->steps, [target](auto& step) { return step.target == target; });
    changed.emit();
}

}  // namespace quillora
