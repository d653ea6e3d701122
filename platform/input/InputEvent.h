#pragma once

#include <cstdint>

namespace quillora {

// The kinds of key and pointer event the monitors see, numbered as the event-mask bits.
enum class InputEventType : uint8_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

using InputEventMask = uint64_t;

constexpr InputEventMask eventMask(InputEventType type) { return InputEventMask{1} << static_cast<unsigned>(type); }

// Key-down and key-up: 3072.
inline constexpr InputEventMask keyEventMask = eventMask(InputEventType::keyDown) | eventMask(InputEventType::keyUp);
// Pointer moved and dragged with any button: 0x80000E0.
inline constexpr InputEventMask pointerMotionMask =
    eventMask(InputEventType::mouseMoved) | eventMask(InputEventType::leftMouseDragged) |
    eventMask(InputEventType::rightMouseDragged) | eventMask(InputEventType::otherMouseDragged);

// The device-independent modifier bits of an event's flags.
namespace modifierFlags {
inline constexpr uint64_t capsLock = 0x10000;
inline constexpr uint64_t shift = 0x20000;
inline constexpr uint64_t control = 0x40000;
inline constexpr uint64_t option = 0x80000;
inline constexpr uint64_t command = 0x100000;
inline constexpr uint64_t numericPad = 0x200000;
inline constexpr uint64_t help = 0x400000;
inline constexpr uint64_t function = 0x800000;
}  // namespace modifierFlags

// One key or pointer event as the application delivers it to the monitors.
struct InputEvent {
    InputEventType type = InputEventType::keyDown;
    uint16_t keyCode = 0;         // virtual key code of key events
    uint64_t modifierFlags = 0;   // modifierFlags bits
    bool isARepeat = false;       // an auto-repeated key-down

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace quillora
