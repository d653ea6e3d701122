#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/input/FirstResponder.h"
#include "platform/input/InputEvent.h"
#include "platform/input/ScreenRect.h"

namespace quillora {

// The window system's input seam: event monitors for key and pointer events, the key window's
// first responder, the main screen's frame and the pointer location. The application feeds it
// from its toolkit on the main thread; tests feed it directly. Local monitors see the events
// of this application and may consume them; global monitors observe other applications'
// events, when the platform delivers them.
class InputEventMonitor {
public:
    using Token = uint64_t;
    // Returns the event to pass it on, or none to consume it.
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;
    using GlobalHandler = std::function<void(const InputEvent&)>;

    // The process-wide monitor the application feeds.
    static InputEventMonitor& shared();
    InputEventMonitor();

    // Main thread. None when the platform grants no monitor.
    std::optional<Token> addLocalMonitor(InputEventMask mask, LocalHandler handler);
    std::optional<Token> addGlobalMonitor(InputEventMask mask, GlobalHandler handler);
    void removeMonitor(Token token);
    // Whether global monitors are granted (the platform may refuse them).
    void setGrantsGlobalMonitors(bool grants);

    // The feeding side. A local event runs through the local monitors in the order they were
    // added; the result is the event to deliver on, or none when a monitor consumed it.
    std::optional<InputEvent> deliverLocalEvent(const InputEvent& event);
    void deliverGlobalEvent(const InputEvent& event);

    // The key window's first responder; none without a key window or a responder.
    std::optional<FirstResponder> keyWindowFirstResponder() const;
    void setKeyWindowFirstResponder(std::optional<FirstResponder> responder);
    // The main screen's frame; none when there is no screen.
    std::optional<ScreenRect> mainScreenFrame() const;
    void setMainScreenFrame(std::optional<ScreenRect> frame);
    // The pointer location now, in screen coordinates.
    ScreenPoint pointerLocation() const;
    void setPointerLocation(ScreenPoint location);

private:
    struct Monitor {
        Token token;
        InputEventMask mask;
        LocalHandler local;
        GlobalHandler global;
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const Monitor>> monitors_;
    Token nextToken_ = 1;
    bool grantsGlobalMonitors_ = true;
    std::optional<FirstResponder> firstResponder_;
    std::optional<ScreenRect> mainScreenFrame_;
    ScreenPoint pointerLocation_;
};

// Whether keys go to a text field now: key handlers then leave them alone.
bool isTextInputActive();
bool isTextInputActive(const InputEventMonitor& monitor);

}  // namespace quillora
