#include "app/platform/QtInputFeed.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWheelEvent>
#include <unordered_map>

#include "platform/input/InputEventMonitor.h"

namespace quillora {
namespace {

// Screen coordinates of the seam have their origin at the bottom left of the primary screen.
ScreenPoint toScreenPoint(const QPointF& global) {
    QScreen* screen = QGuiApplication::primaryScreen();
    double height = screen ? screen->geometry().height() : 0;
    return {global.x(), height - global.y()};
}

}  // namespace

QtInputFeed::QtInputFeed(QObject* parent) : QObject(parent) {
    auto& monitor = InputEventMonitor::shared();
    // X11 and Wayland do not hand another application's key events to this one.
    monitor.setGrantsGlobalMonitors(false);
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { updateFirstResponder(); });
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { updateScreen(); });
    updateScreen();
    updateFirstResponder();
}

void QtInputFeed::updateScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        InputEventMonitor::shared().setMainScreenFrame(std::nullopt);
        return;
    }
    QRect geometry = screen->geometry();
    InputEventMonitor::shared().setMainScreenFrame(
        ScreenRect{static_cast<double>(geometry.x()), 0, static_cast<double>(geometry.width()),
                   static_cast<double>(geometry.height())});
}

void QtInputFeed::updateFirstResponder() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !QApplication::activeWindow()) {
        InputEventMonitor::shared().setKeyWindowFirstResponder(std::nullopt);
        return;
    }
    FirstResponder responder;
    responder.isView = true;
    responder.className = focus->metaObject()->className();
    responder.isTextObject = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                             qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
    responder.adoptsTextInputClient = focus->testAttribute(Qt::WA_InputMethodEnabled);
    InputEventMonitor::shared().setKeyWindowFirstResponder(responder);
}

uint64_t QtInputFeed::modifierFlags(Qt::KeyboardModifiers modifiers) {
    uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= modifierFlags::shift;
    if (modifiers & Qt::ControlModifier) flags |= modifierFlags::control;
    if (modifiers & Qt::AltModifier) flags |= modifierFlags::option;
    if (modifiers & Qt::MetaModifier) flags |= modifierFlags::command;
    if (modifiers & Qt::KeypadModifier) flags |= modifierFlags::numericPad;
    return flags;
}

uint16_t QtInputFeed::virtualKeyCode(int qtKey) {
    // Stored key mappings use the platform's virtual key codes of an ANSI keyboard layout.
    static const std::unordered_map<int, uint16_t> codes = {
        {Qt::Key_A, 0x00},       {Qt::Key_S, 0x01},        {Qt::Key_D, 0x02},         {Qt::Key_F, 0x03},
        {Qt::Key_H, 0x04},       {Qt::Key_G, 0x05},        {Qt::Key_Z, 0x06},         {Qt::Key_X, 0x07},
        {Qt::Key_C, 0x08},       {Qt::Key_V, 0x09},        {Qt::Key_B, 0x0B},         {Qt::Key_Q, 0x0C},
        {Qt::Key_W, 0x0D},       {Qt::Key_E, 0x0E},        {Qt::Key_R, 0x0F},         {Qt::Key_Y, 0x10},
        {Qt::Key_T, 0x11},       {Qt::Key_1, 0x12},        {Qt::Key_2, 0x13},         {Qt::Key_3, 0x14},
        {Qt::Key_4, 0x15},       {Qt::Key_6, 0x16},        {Qt::Key_5, 0x17},         {Qt::Key_Equal, 0x18},
        {Qt::Key_9, 0x19},       {Qt::Key_7, 0x1A},        {Qt::Key_Minus, 0x1B},     {Qt::Key_8, 0x1C},
        {Qt::Key_0, 0x1D},       {Qt::Key_BracketRight, 0x1E}, {Qt::Key_O, 0x1F},     {Qt::Key_U, 0x20},
        {Qt::Key_BracketLeft, 0x21}, {Qt::Key_I, 0x22},    {Qt::Key_P, 0x23},         {Qt::Key_Return, 0x24},
        {Qt::Key_L, 0x25},       {Qt::Key_J, 0x26},        {Qt::Key_Apostrophe, 0x27}, {Qt::Key_K, 0x28},
        {Qt::Key_Semicolon, 0x29}, {Qt::Key_Backslash, 0x2A}, {Qt::Key_Comma, 0x2B},  {Qt::Key_Slash, 0x2C},
        {Qt::Key_N, 0x2D},       {Qt::Key_M, 0x2E},        {Qt::Key_Period, 0x2F},    {Qt::Key_Tab, 0x30},
        {Qt::Key_Space, 0x31},   {Qt::Key_QuoteLeft, 0x32}, {Qt::Key_Backspace, 0x33}, {Qt::Key_Enter, 0x4C},
        {Qt::Key_Escape, 0x35},  {Qt::Key_F5, 0x60},       {Qt::Key_F6, 0x61},        {Qt::Key_F7, 0x62},
        {Qt::Key_F3, 0x63},      {Qt::Key_F8, 0x64},       {Qt::Key_F9, 0x65},        {Qt::Key_F11, 0x67},
        {Qt::Key_F10, 0x6D},     {Qt::Key_F12, 0x6F},      {Qt::Key_Home, 0x73},      {Qt::Key_PageUp, 0x74},
        {Qt::Key_Delete, 0x75},  {Qt::Key_F4, 0x76},       {Qt::Key_End, 0x77},       {Qt::Key_F2, 0x78},
        {Qt::Key_PageDown, 0x79}, {Qt::Key_F1, 0x7A},      {Qt::Key_Left, 0x7B},      {Qt::Key_Right, 0x7C},
        {Qt::Key_Down, 0x7D},    {Qt::Key_Up, 0x7E},
    };
    auto found = codes.find(qtKey);
    return found == codes.end() ? uint16_t{0xFFFF} : found->second;
}

bool QtInputFeed::eventFilter(QObject* watched, QEvent* event) {
    // Application-wide events arrive once per receiving object; take each at its window only.
    if (!watched->isWindowType()) return QObject::eventFilter(watched, event);
    auto& monitor = InputEventMonitor::shared();
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            uint16_t code = virtualKeyCode(key->key());
            if (code == 0xFFFF) break;
            InputEvent input;
            input.type = event->type() == QEvent::KeyPress ? InputEventType::keyDown : InputEventType::keyUp;
            input.keyCode = code;
            input.modifierFlags = modifierFlags(key->modifiers());
            input.isARepeat = key->isAutoRepeat();
            if (!monitor.deliverLocalEvent(input)) return true;  // a monitor consumed it
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            monitor.setPointerLocation(toScreenPoint(mouse->globalPosition()));
            InputEvent input;
            input.modifierFlags = modifierFlags(mouse->modifiers());
            bool left = mouse->button() == Qt::LeftButton || (mouse->buttons() & Qt::LeftButton);
            bool right = mouse->button() == Qt::RightButton || (mouse->buttons() & Qt::RightButton);
            if (event->type() == QEvent::MouseMove) {
                input.type = left    ? InputEventType::leftMouseDragged
                             : right ? InputEventType::rightMouseDragged
                             : mouse->buttons() ? InputEventType::otherMouseDragged
                                                : InputEventType::mouseMoved;
            } else {
                bool down = event->type() == QEvent::MouseButtonPress;
                input.type = mouse->button() == Qt::LeftButton
                                 ? (down ? InputEventType::leftMouseDown : InputEventType::leftMouseUp)
                             : mouse->button() == Qt::RightButton
                                 ? (down ? InputEventType::rightMouseDown : InputEventType::rightMouseUp)
                                 : (down ? InputEventType::otherMouseDown : InputEventType::otherMouseUp);
            }
            if (!monitor.deliverLocalEvent(input)) return true;
            break;
        }
        case QEvent::Wheel: {
            InputEvent input;
            input.type = InputEventType::scrollWheel;
            input.modifierFlags = modifierFlags(static_cast<QWheelEvent*>(event)->modifiers());
            if (!monitor.deliverLocalEvent(input)) return true;
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillora
