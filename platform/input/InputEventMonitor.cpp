#include "platform/input/InputEventMonitor.h"

#include <algorithm>

namespace quillora {

InputEventMonitor& InputEventMonitor::shared() {
    static InputEventMonitor monitor;
    return monitor;
}

InputEventMonitor::InputEventMonitor() = default;

std::optional<InputEventMonitor::Token> InputEventMonitor::addLocalMonitor(InputEventMask mask, LocalHandler handler) {
    std::lock_guard lock(mutex_);
    Token token = nextToken_++;
    monitors_.push_back(std::make_shared<const Monitor>(Monitor{token, mask, std::move(handler), nullptr}));
    return token;
}

std::optional<InputEventMonitor::Token> InputEventMonitor::addGlobalMonitor(InputEventMask mask, GlobalHandler handler) {
    std::lock_guard lock(mutex_);
    if (!grantsGlobalMonitors_) return std::nullopt;
    Token token = nextToken_++;
    monitors_.push_back(std::make_shared<const Monitor>(Monitor{token, mask, nullptr, std::move(handler)}));
    return token;
}

void InputEventMonitor::removeMonitor(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(monitors_, [token](const auto& monitor) { return monitor->token == token; });
}

void InputEventMonitor::setGrantsGlobalMonitors(bool grants) {
    std::lock_guard lock(mutex_);
    grantsGlobalMonitors_ = grants;
}

std::optional<InputEvent> InputEventMonitor::deliverLocalEvent(const InputEvent& event) {
    std::vector<std::shared_ptr<const Monitor>> monitors;
    {
        std::lock_guard lock(mutex_);
        monitors = monitors_;
    }
    // Handlers run without the lock: they may add or remove monitors.
    std::optional<InputEvent> current = event;
    for (const auto& monitor : monitors) {
        if (!monitor->local || !(monitor->mask & eventMask(current->type))) continue;
        current = monitor->local(*current);
        if (!current) break;
    }
    return current;
}

void InputEventMonitor::deliverGlobalEvent(const InputEvent& event) {
    std::vector<std::shared_ptr<const Monitor>> monitors;
    {
        std::lock_guard lock(mutex_);
        monitors = monitors_;
    }
    for (const auto& monitor : monitors)
        if (monitor->global && (monitor->mask & eventMask(event.type))) monitor->global(event);
}

std::optional<FirstResponder> InputEventMonitor::keyWindowFirstResponder() const {
    std::lock_guard lock(mutex_);
    return firstResponder_;
}

void InputEventMonitor::setKeyWindowFirstResponder(std::optional<FirstResponder> responder) {
    std::lock_guard lock(mutex_);
    firstResponder_ = std::move(responder);
}

std::optional<ScreenRect> InputEventMonitor::mainScreenFrame() const {
    std::lock_guard lock(mutex_);
    return mainScreenFrame_;
}

void InputEventMonitor::setMainScreenFrame(std::optional<ScreenRect> frame) {
    std::lock_guard lock(mutex_);
    mainScreenFrame_ = frame;
}

ScreenPoint InputEventMonitor::pointerLocation() const {
    std::lock_guard lock(mutex_);
    return pointerLocation_;
}

void InputEventMonitor::setPointerLocation(ScreenPoint location) {
    std::lock_guard lock(mutex_);
    pointerLocation_ = location;
}

bool isTextInputActive() { return isTextInputActive(InputEventMonitor::shared()); }

bool isTextInputActive(const InputEventMonitor& monitor) {
    std::optional<FirstResponder> responder = monitor.keyWindowFirstResponder();
    if (!responder) return false;
    if (responder->isTextObject) return true;
    const std::string name = responder->isView ? responder->className : std::string();
    if (name.find("TextView") != std::string::npos || name.find("TextField") != std::string::npos) return true;
    if (responder->adoptsTextInputClient) return true;
    if (name.find("WK") != std::string::npos) return true;
    return name.find("WebView") != std::string::npos;
}

}  // namespace quillora
