#pragma once

#include <QObject>

namespace quillora {

// Feeds the window system's input seam from Qt: key and pointer events go through the local
// event monitors (which may consume them), and the focused widget, the main screen's frame and
// the pointer position are kept current.
class QtInputFeed : public QObject {
public:
    explicit QtInputFeed(QObject* parent = nullptr);

    // The platform's virtual key code for a Qt key, as stored key mappings spell them; none
    // (0xFFFF) for keys without one.
    static uint16_t virtualKeyCode(int qtKey);
    static uint64_t modifierFlags(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateScreen();
    void updateFirstResponder();
};

}  // namespace quillora
