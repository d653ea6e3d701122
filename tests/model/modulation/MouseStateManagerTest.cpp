#include "model/modulation/MouseStateManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/InputEventMonitor.h"

namespace quillora {
namespace {

InputEvent pointer(InputEventType type) { return InputEvent{type, 0, 0, false}; }

TEST(MouseStateManagerTest, PositionsAcrossTheMainScreen) {
    InputEventMonitor monitor;
    auto manager = MouseStateManager::create(monitor);
    EXPECT_FLOAT_EQ(manager->value(0), 0.5f);
    EXPECT_FLOAT_EQ(manager->value(1), 0.5f);
    monitor.setMainScreenFrame(ScreenRect{100, 50, 1000, 500});

    struct Case {
        double x, y;
        float expectedX, expectedY;
    };
    const Case cases[] = {{100, 50, 0, 0}, {1100, 550, 1, 1}, {600, 175, 0.5f, 0.25f}, {-300, 50, 0, 0}, {2000, 700, 1, 1}};
    for (const Case& c : cases) {
        monitor.setPointerLocation(ScreenPoint{c.x, c.y});
        auto passed = monitor.deliverLocalEvent(pointer(InputEventType::mouseMoved));
        EXPECT_TRUE(passed.has_value());  // never consumed
        EXPECT_FLOAT_EQ(manager->x(), c.expectedX) << c.x;
        EXPECT_FLOAT_EQ(manager->value(7), c.expectedY) << c.y;
    }
}

TEST(MouseStateManagerTest, DragsUpdateButClicksDoNot) {
    InputEventMonitor monitor;
    auto manager = MouseStateManager::create(monitor);
    monitor.setMainScreenFrame(ScreenRect{0, 0, 100, 100});
    monitor.setPointerLocation(ScreenPoint{25, 75});
    monitor.deliverLocalEvent(pointer(InputEventType::leftMouseDown));
    EXPECT_FLOAT_EQ(manager->x(), 0.5f);
    monitor.deliverLocalEvent(pointer(InputEventType::otherMouseDragged));
    EXPECT_FLOAT_EQ(manager->x(), 0.25f);
    monitor.setPointerLocation(ScreenPoint{90, 10});
    monitor.deliverGlobalEvent(pointer(InputEventType::rightMouseDragged));  // over another application
    EXPECT_FLOAT_EQ(manager->x(), 0.9f);
    EXPECT_FLOAT_EQ(manager->y(), 0.1f);
}

TEST(MouseStateManagerTest, NoScreenKeepsThePositionAndNaNReadsAsOne) {
    InputEventMonitor monitor;
    auto manager = MouseStateManager::create(monitor);
    monitor.setPointerLocation(ScreenPoint{10, 10});
    monitor.deliverLocalEvent(pointer(InputEventType::mouseMoved));
    EXPECT_FLOAT_EQ(manager->x(), 0.5f);
    monitor.setMainScreenFrame(ScreenRect{0, 0, 0, 0});
    monitor.setPointerLocation(ScreenPoint{0, 0});
    manager->update();
    EXPECT_FLOAT_EQ(manager->x(), 1);  // 0 / 0
}

}  // namespace
}  // namespace quillora
