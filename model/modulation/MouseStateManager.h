#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quillora {

class InputEventMonitor;

// The pointer position over the main screen as a mapping source: channel 0 the horizontal
// position, any other channel the vertical one, each 0..1 (0 at the left and bottom edges).
// Pointer monitors update it on the main thread; the render thread reads it.
class MouseStateManager : public std::enable_shared_from_this<MouseStateManager> {
    struct Token {};

public:
    // The process-wide manager, made at first use with monitors on the shared input monitor.
    static MouseStateManager& shared();
    static std::shared_ptr<MouseStateManager> create(InputEventMonitor& monitor);
    MouseStateManager(Token, InputEventMonitor& monitor);
    ~MouseStateManager();
    MouseStateManager(const MouseStateManager&) = delete;
    MouseStateManager& operator=(const MouseStateManager&) = delete;

    float x() const;
    float y() const;
    // x for channel 0, y for any other channel.
    float value(int64_t channel) const;

    // Reads the pointer location against the main screen's frame; nothing without a screen.
    void update();

    bool hasLocalMonitor() const { return localMonitor_.has_value(); }
    bool hasGlobalMonitor() const { return globalMonitor_.has_value(); }

private:
    void installMonitors();

    mutable std::mutex lock_;
    float _x = 0.5f;
    float _y = 0.5f;
    InputEventMonitor& monitor_;
    std::optional<uint64_t> localMonitor_;
    std::optional<uint64_t> globalMonitor_;
};

}  // namespace quillora
