#include "platform/input/InputEventMonitor.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(InputEventMonitorTest, MasksMatchThePlatformValues) {
    EXPECT_EQ(keyEventMask, 3072u);
    EXPECT_EQ(pointerMotionMask, 0x80000E0u);
}

TEST(InputEventMonitorTest, LocalMonitorsRunInOrderAndMayConsume) {
    InputEventMonitor monitor;
    std::vector<int> calls;
    auto first = monitor.addLocalMonitor(keyEventMask, [&](const InputEvent& event) {
        calls.push_back(1);
        return event.keyCode == 9 ? std::nullopt : std::optional<InputEvent>(event);
    });
    monitor.addLocalMonitor(keyEventMask, [&](const InputEvent& event) {
        calls.push_back(2);
        return std::optional<InputEvent>(event);
    });
    monitor.addLocalMonitor(pointerMotionMask, [&](const InputEvent& event) {
        calls.push_back(3);
        return std::optional<InputEvent>(event);
    });
    EXPECT_TRUE(monitor.deliverLocalEvent(InputEvent{InputEventType::keyDown, 1}).has_value());
    EXPECT_FALSE(monitor.deliverLocalEvent(InputEvent{InputEventType::keyUp, 9}).has_value());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    ASSERT_TRUE(first);
    monitor.removeMonitor(*first);
    EXPECT_TRUE(monitor.deliverLocalEvent(InputEvent{InputEventType::keyUp, 9}).has_value());
}

TEST(InputEventMonitorTest, GlobalMonitorsObserveWhenGranted) {
    InputEventMonitor monitor;
    int seen = 0;
    EXPECT_TRUE(monitor.addGlobalMonitor(keyEventMask, [&](const InputEvent&) { ++seen; }));
    monitor.deliverGlobalEvent(InputEvent{InputEventType::keyDown, 3});
    monitor.deliverGlobalEvent(InputEvent{InputEventType::mouseMoved});
    EXPECT_EQ(seen, 1);
    monitor.setGrantsGlobalMonitors(false);
    EXPECT_FALSE(monitor.addGlobalMonitor(keyEventMask, [&](const InputEvent&) { ++seen; }));
}

TEST(InputEventMonitorTest, TextInputFollowsTheFirstResponder) {
    InputEventMonitor monitor;
    EXPECT_FALSE(isTextInputActive(monitor));
    struct Case {
        FirstResponder responder;
        bool expected;
    };
    const Case cases[] = {
        {{true, true, "QLineEdit", false}, true},       {{false, true, "ShaderTextView", false}, true},
        {{false, true, "SearchTextField", false}, true}, {{false, true, "Canvas", true}, true},
        {{false, true, "WKContentView", false}, true},   {{false, true, "HelpWebView", false}, true},
        {{false, true, "ParameterSlider", false}, false}, {{false, false, "TextView", false}, false},
        {{false, true, "textview", false}, false},
    };
    for (const Case& c : cases) {
        monitor.setKeyWindowFirstResponder(c.responder);
        EXPECT_EQ(isTextInputActive(monitor), c.expected) << c.responder.className;
    }
}

}  // namespace
}  // namespace quillora
