#include "model/modulation/MouseStateManager.h"

#include <cmath>

#include "platform/input/InputEventMonitor.h"

namespace quillora {
namespace {

// Below 0 gives 0; 1 or more, and a value that is not a number, give 1.
float clampedPosition(double value) {
    if (value < 0) return 0;
    if (!(value < 1)) return 1;
    return static_cast<float>(value);
}

}  // namespace

MouseStateManager& MouseStateManager::shared() {
    static std::shared_ptr<MouseStateManager> manager = create(InputEventMonitor::shared());
    return *manager;
}

std::shared_ptr<MouseStateManager> MouseStateManager::create(InputEventMonitor& monitor) {
    auto manager = std::make_shared<MouseStateManager>(Token{}, monitor);
    manager->installMonitors();
    return manager;
}

MouseStateManager::MouseStateManager(Token, InputEventMonitor& monitor) : monitor_(monitor) {}

MouseStateManager::~MouseStateManager() {
    if (localMonitor_) monitor_.removeMonitor(*localMonitor_);
    if (globalMonitor_) monitor_.removeMonitor(*globalMonitor_);
}

void MouseStateManager::installMonitors() {
    // Pointer events are never consumed.
    localMonitor_ = monitor_.addLocalMonitor(pointerMotionMask, [weak = weak_from_this()](const InputEvent& event) {
        if (auto self = weak.lock()) self->update();
        return std::optional<InputEvent>(event);
    });
    globalMonitor_ = monitor_.addGlobalMonitor(pointerMotionMask, [weak = weak_from_this()](const InputEvent&) {
        if (auto self = weak.lock()) self->update();
    });
}

void MouseStateManager::update() {
    std::optional<ScreenRect> screen = monitor_.mainScreenFrame();
    if (!screen) return;
    ScreenPoint pointer = monitor_.pointerLocation();
    float x = clampedPosition((pointer.x - screen->minX) / screen->width);
    float y = clampedPosition((pointer.y - screen->minY) / screen->height);
    std::lock_guard guard(lock_);
    _x = x;
    _y = y;
}

float MouseStateManager::x() const {
    std::lock_guard guard(lock_);
    return _x;
}

float MouseStateManager::y() const {
    std::lock_guard guard(lock_);
    return _y;
}

float MouseStateManager::value(int64_t channel) const {
    std::lock_guard guard(lock_);
    return channel == 0 ? _x : _y;
}

}  // namespace quillora
