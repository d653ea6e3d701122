#include "model/modulation/KeyboardStateManager.h"

#include <algorithm>

#include "model/parameters/ParameterIDFanOut.h"
#include "platform/input/InputEventMonitor.h"

namespace quillora {

KeyboardStateManager& KeyboardStateManager::shared() {
    static std::shared_ptr<KeyboardStateManager> manager = create(InputEventMonitor::shared());
    return *manager;
}

std::shared_ptr<KeyboardStateManager> KeyboardStateManager::create(InputEventMonitor& monitor) {
    auto manager = std::make_shared<KeyboardStateManager>(Token{}, monitor);
    manager->installMonitors();
    return manager;
}

KeyboardStateManager::KeyboardStateManager(Token, InputEventMonitor& monitor) : monitor_(monitor) {}

KeyboardStateManager::~KeyboardStateManager() {
    if (localMonitor_) monitor_.removeMonitor(*localMonitor_);
    if (globalMonitor_) monitor_.removeMonitor(*globalMonitor_);
}

void KeyboardStateManager::installMonitors() {
    localMonitor_ = monitor_.addLocalMonitor(keyEventMask, [weak = weak_from_this()](const InputEvent& event) {
        auto self = weak.lock();
        if (!self) return std::optional<InputEvent>(event);
        return self->filterLocalEvent(event);
    });
    globalMonitor_ = monitor_.addGlobalMonitor(keyEventMask, [weak = weak_from_this()](const InputEvent& event) {
        if (auto self = weak.lock()) self->handleKeyEvent(event);
    });
}

std::string KeyboardStateManager::keyString(uint16_t keyCode, uint64_t modifierFlags) {
    return std::to_string(keyCode) + "_" + std::to_string(modifierFlags & modifierMask);
}

std::optional<InputEvent> KeyboardStateManager::filterLocalEvent(const InputEvent& event) {
    if (isTextInputActive(monitor_)) return event;
    std::string key = keyString(event.keyCode, event.modifierFlags);
    bool mapped = false;
    bool blocked = false;
    {
        std::lock_guard guard(lock_);
        auto found = keyToParameters_.find(key);
        mapped = found != keyToParameters_.end() && !found->second.empty();
        blocked = !isEnabled() || isLearningMode();
    }
    handleKeyEvent(event);
    if (mapped && !blocked) return std::nullopt;
    return event;
}

void KeyboardStateManager::handleKeyEvent(const InputEvent& event) {
    if (isTextInputActive(monitor_)) return;
    std::string key = keyString(event.keyCode, event.modifierFlags);
    std::unique_lock guard(lock_);
    if (!isEnabled() || isLearningMode()) return;
    std::vector<UUID> ids;
    if (auto found = keyToParameters_.find(key); found != keyToParameters_.end()) ids = found->second;

    auto modeOf = [&](const UUID& id) -> std::optional<KeyboardMappingMode> {
        auto found = parameterModeCache_.find(id);
        if (found == parameterModeCache_.end()) return std::nullopt;
        return found->second;
    };

    if (event.type == InputEventType::keyDown && !event.isARepeat) {
        std::vector<UUID> momentary;
        std::vector<UUID> others;
        for (const UUID& id : ids) {
            std::optional<KeyboardMappingMode> mode = modeOf(id);
            if (!mode) continue;
            if (*mode == KeyboardMappingMode::momentary)
                momentary.push_back(id);
            else
                others.push_back(id);
            switch (*mode) {
                case KeyboardMappingMode::toggle: {
                    auto state = parameterState_.find(id);
                    bool current = state != parameterState_.end() && state->second;
                    parameterState_[id] = !current;
                    break;
                }
                case KeyboardMappingMode::momentary: parameterState_[id] = true; break;
                case KeyboardMappingMode::increment: {
                    auto level = parameterFloatValues_.find(id);
                    float current = level != parameterFloatValues_.end() ? level->second : 0.0f;
                    parameterFloatValues_[id] = std::min(1.0f, current + 0.1f);
                    break;
                }
                case KeyboardMappingMode::decrement: {
                    auto level = parameterFloatValues_.find(id);
                    float next = level != parameterFloatValues_.end() ? level->second - 0.1f : 0.0f;
                    parameterFloatValues_[id] = next <= 0 ? 0.0f : next;
                    break;
                }
            }
        }
        guard.unlock();
        if (touchHandler_) {
            touchHandler_(momentary, TimelineTouchEnd::held);
            touchHandler_(others, TimelineTouchEnd::timeout);
        }
        return;
    }
    if (event.type == InputEventType::keyUp) {
        std::vector<UUID> released;
        for (const UUID& id : ids) {
            if (modeOf(id) != KeyboardMappingMode::momentary) continue;
            parameterState_[id] = false;
            released.push_back(id);
        }
        guard.unlock();
        if (touchHandler_) touchHandler_(released, TimelineTouchEnd::timeout);
        return;
    }
    // An auto-repeated key-down: holding a key acts once.
}

void KeyboardStateManager::registerParameter(const UUID& id, const std::string& key, KeyboardMappingMode mode,
                                             bool invert) {
    std::lock_guard guard(lock_);
    if (auto old = parameterKeyCache_.find(id); old != parameterKeyCache_.end() && old->second != key) {
        auto list = keyToParameters_.find(old->second);
        if (list != keyToParameters_.end()) {
            std::erase(list->second, id);
            if (list->second.empty()) keyToParameters_.erase(list);
        }
    }
    auto cachedMode = parameterModeCache_.find(id);
    if (cachedMode == parameterModeCache_.end() || cachedMode->second != mode) {
        parameterState_.erase(id);
        parameterFloatValues_.erase(id);
    }
    parameterModeCache_[id] = mode;
    parameterInvertCache_[id] = invert;
    parameterKeyCache_[id] = key;
    std::vector<UUID>& list = keyToParameters_[key];
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

void KeyboardStateManager::updateMode(const UUID& id, KeyboardMappingMode mode) {
    std::lock_guard guard(lock_);
    auto cached = parameterModeCache_.find(id);
    if (cached == parameterModeCache_.end()) return;
    if (cached->second != mode) {
        parameterState_.erase(id);
        parameterFloatValues_.erase(id);
    }
    cached->second = mode;
}

void KeyboardStateManager::setInvert(const UUID& id, bool invert) {
    std::lock_guard guard(lock_);
    parameterInvertCache_[id] = invert;
}

void KeyboardStateManager::unregisterParameter(const UUID& id) {
    std::lock_guard guard(lock_);
    if (auto key = parameterKeyCache_.find(id); key != parameterKeyCache_.end()) {
        auto list = keyToParameters_.find(key->second);
        if (list != keyToParameters_.end()) {
            std::erase(list->second, id);
            if (list->second.empty()) keyToParameters_.erase(list);
        }
    }
    parameterKeyCache_.erase(id);
    parameterModeCache_.erase(id);
    parameterInvertCache_.erase(id);
    parameterState_.erase(id);
    parameterFloatValues_.erase(id);
}

void KeyboardStateManager::unregisterKey(const std::string& key) {
    std::lock_guard guard(lock_);
    auto list = keyToParameters_.find(key);
    if (list == keyToParameters_.end()) return;
    for (const UUID& id : list->second) {
        parameterKeyCache_.erase(id);
        parameterModeCache_.erase(id);
        parameterInvertCache_.erase(id);
        parameterState_.erase(id);
        parameterFloatValues_.erase(id);
    }
    keyToParameters_.erase(list);
}

void KeyboardStateManager::clearAll() {
    std::lock_guard guard(lock_);
    parameterKeyCache_.clear();
    parameterModeCache_.clear();
    parameterInvertCache_.clear();
    keyToParameters_.clear();
}

float KeyboardStateManager::value(const UUID& id) const {
    std::lock_guard guard(lock_);
    float v = 0;
    auto mode = parameterModeCache_.find(id);
    if (mode != parameterModeCache_.end() &&
        (mode->second == KeyboardMappingMode::increment || mode->second == KeyboardMappingMode::decrement)) {
        auto level = parameterFloatValues_.find(id);
        v = level != parameterFloatValues_.end() ? level->second : 0.0f;
    } else {
        auto state = parameterState_.find(id);
        v = state != parameterState_.end() && state->second ? 1.0f : 0.0f;
    }
    auto invert = parameterInvertCache_.find(id);
    if (invert != parameterInvertCache_.end() && invert->second) v = 1 - v;
    return v;
}

std::vector<UUID> KeyboardStateManager::parameters(const std::string& key) const {
    std::lock_guard guard(lock_);
    auto found = keyToParameters_.find(key);
    return found != keyToParameters_.end() ? found->second : std::vector<UUID>{};
}

std::optional<KeyboardStateManager::Registration> KeyboardStateManager::registration(const UUID& id) const {
    std::lock_guard guard(lock_);
    auto key = parameterKeyCache_.find(id);
    if (key == parameterKeyCache_.end()) return std::nullopt;
    auto mode = parameterModeCache_.find(id);
    auto invert = parameterInvertCache_.find(id);
    return Registration{key->second, mode != parameterModeCache_.end() ? mode->second : KeyboardMappingMode{},
                        invert != parameterInvertCache_.end() && invert->second};
}

void KeyboardStateManager::applyFanOut(const ParameterIDFanOut& fanOut) {
    // Read first: registering takes the same lock.
    std::vector<std::pair<UUID, Registration>> bindings;
    for (const ParameterIDFanOut::Entry& entry : fanOut.entries)
        if (auto found = registration(entry.source)) bindings.emplace_back(entry.target, std::move(*found));
    for (const auto& [target, binding] : bindings) registerParameter(target, binding.key, binding.mode, false);
}

}  // namespace quillora
