#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/modulation/KeyboardMappingMode.h"
#include "model/modulation/TimelineTouchEnd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class InputEventMonitor;
struct InputEvent;
struct ParameterIDFanOut;

// The engine under keyboard mappings: per mapped parameter an on/off state or a 0..1 level
// that key presses change. Key events arrive from the input monitors on the main thread; the
// render thread reads levels with `value`. Keys that drive a mapping are consumed so they do
// not also reach the interface.
class KeyboardStateManager : public std::enable_shared_from_this<KeyboardStateManager> {
    struct Token {};

public:
    using TouchHandler = std::function<void(const std::vector<UUID>&, TimelineTouchEnd)>;

    static constexpr uint64_t modifierMask = 0x1E0000;

    // The process-wide manager; made at first use with its monitors on the shared input monitor.
    static KeyboardStateManager& shared();
    // A manager with monitors on the given input monitor (tests).
    static std::shared_ptr<KeyboardStateManager> create(InputEventMonitor& monitor);
    KeyboardStateManager(Token, InputEventMonitor& monitor);
    ~KeyboardStateManager();
    KeyboardStateManager(const KeyboardStateManager&) = delete;
    KeyboardStateManager& operator=(const KeyboardStateManager&) = delete;

    // The key code, an underscore and the Shift/Control/Option/Command bits, in decimal.
    static std::string keyString(uint16_t keyCode, uint64_t modifierFlags);

    // Main thread.
    void registerParameter(const UUID& parameterId, const std::string& key, KeyboardMappingMode mode, bool invert);
    void updateMode(const UUID& parameterId, KeyboardMappingMode mode);
    void setInvert(const UUID& parameterId, bool invert);
    void unregisterParameter(const UUID& parameterId);
    void unregisterKey(const std::string& key);
    void clearAll();

    // Render thread: the parameter's keyboard level, 0..1.
    float value(const UUID& parameterId) const;

    bool isLearningMode() const { return isLearningMode_.load(std::memory_order_relaxed); }
    void setIsLearningMode(bool learning) { isLearningMode_.store(learning, std::memory_order_relaxed); }
    bool isEnabled() const { return isEnabled_.load(std::memory_order_relaxed); }
    void setIsEnabled(bool enabled) { isEnabled_.store(enabled, std::memory_order_relaxed); }
    // Installed by the timeline; replaces any earlier handler.
    void setTouchHandler(TouchHandler handler) { touchHandler_ = std::move(handler); }

    // A key event of either monitor.
    void handleKeyEvent(const InputEvent& event);
    // The local monitor's filter: none when the event drives a mapping and is consumed.
    std::optional<InputEvent> filterLocalEvent(const InputEvent& event);

    bool hasLocalMonitor() const { return localMonitor_.has_value(); }
    bool hasGlobalMonitor() const { return globalMonitor_.has_value(); }
    // Parameters bound to a key, in registration order (for the mapping views and tests).
    std::vector<UUID> parameters(const std::string& key) const;

    // The key, mode and inversion a parameter is bound with; none when it has no key.
    struct Registration {
        std::string key;
        KeyboardMappingMode mode;
        bool invert = false;
    };
    std::optional<Registration> registration(const UUID& parameterId) const;
    // Binds each target to its source's key and mode, so that a copy answers to the same keys
    // as its original (input inversion starts off). Main thread.
    void applyFanOut(const ParameterIDFanOut& fanOut);

private:
    void installMonitors();

    mutable std::mutex lock_;
    std::unordered_map<UUID, bool> parameterState_;
    std::unordered_map<UUID, float> parameterFloatValues_;
    std::unordered_map<UUID, KeyboardMappingMode> parameterModeCache_;
    std::unordered_map<UUID, bool> parameterInvertCache_;
    std::unordered_map<UUID, std::string> parameterKeyCache_;
    std::unordered_map<std::string, std::vector<UUID>> keyToParameters_;
    std::atomic<bool> isLearningMode_{false};
    std::atomic<bool> isEnabled_{true};
    TouchHandler touchHandler_;
    InputEventMonitor& monitor_;
    std::optional<uint64_t> localMonitor_;
    std::optional<uint64_t> globalMonitor_;
};

}  // namespace quillora
