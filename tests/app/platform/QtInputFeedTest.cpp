#include "app/platform/QtInputFeed.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "platform/input/InputEventMonitor.h"
#include "tests/ui/QtTestApplication.h"

namespace quillora {
namespace {

TEST(QtInputFeedTest, KeysMapToStoredVirtualKeyCodes) {
    struct Case {
        int qtKey;
        uint16_t code;
    };
    const Case cases[] = {{Qt::Key_A, 0x00},      {Qt::Key_S, 0x01},     {Qt::Key_Space, 0x31},
                          {Qt::Key_Return, 0x24}, {Qt::Key_Escape, 0x35}, {Qt::Key_1, 0x12},
                          {Qt::Key_Left, 0x7B},   {Qt::Key_F1, 0x7A},    {Qt::Key_unknown, 0xFFFF}};
    for (const auto& c : cases) EXPECT_EQ(QtInputFeed::virtualKeyCode(c.qtKey), c.code) << c.qtKey;
}

TEST(QtInputFeedTest, ModifiersMapToDeviceIndependentFlags) {
    EXPECT_EQ(QtInputFeed::modifierFlags(Qt::NoModifier), 0u);
    EXPECT_EQ(QtInputFeed::modifierFlags(Qt::ShiftModifier | Qt::ControlModifier),
              modifierFlags::shift | modifierFlags::control);
    EXPECT_EQ(QtInputFeed::modifierFlags(Qt::AltModifier | Qt::MetaModifier), modifierFlags::option | modifierFlags::command);
}

TEST(QtInputFeedTest, LocalMonitorSeesKeysOnceAndCanConsumeThem) {
    QUILLORA_REQUIRE_WINDOWS();
    QtInputFeed feed;
    std::vector<InputEvent> seen;
    bool consume = false;
    auto token = InputEventMonitor::shared().addLocalMonitor(keyEventMask, [&](const InputEvent& event) {
        seen.push_back(event);
        return consume ? std::optional<InputEvent>() : std::optional<InputEvent>(event);
    });
    ASSERT_TRUE(token);

    struct KeyCounter : QWidget {
        int presses = 0;
        void keyPressEvent(QKeyEvent*) override { ++presses; }
    } widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::keyPress(widget.windowHandle(), Qt::Key_A, Qt::ShiftModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, InputEventType::keyDown);
    EXPECT_EQ(seen[0].keyCode, 0x00);
    EXPECT_EQ(seen[0].modifierFlags, modifierFlags::shift);
    int pressesPassedOn = widget.presses;
    EXPECT_GE(pressesPassedOn, 1);

    consume = true;
    QTest::keyPress(widget.windowHandle(), Qt::Key_B);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(widget.presses, pressesPassedOn);  // consumed by the monitor
    InputEventMonitor::shared().removeMonitor(*token);
}

}  // namespace
}  // namespace quillora
