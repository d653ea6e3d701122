#include "model/modulation/KeyboardStateManager.h"

#include <gtest/gtest.h>

#include "platform/input/InputEventMonitor.h"

namespace quillora {
namespace {

constexpr uint16_t keyA = 0;

InputEvent keyDown(uint16_t code, uint64_t flags = 0, bool repeat = false) {
    return InputEvent{InputEventType::keyDown, code, flags, repeat};
}
InputEvent keyUp(uint16_t code, uint64_t flags = 0) { return InputEvent{InputEventType::keyUp, code, flags, false}; }

struct Touch {
    std::vector<UUID> ids;
    TimelineTouchEnd end;
};

class KeyboardStateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager->setTouchHandler([this](const std::vector<UUID>& ids, TimelineTouchEnd end) { touches.push_back({ids, end}); });
    }
    // A key press as the application delivers it: true when it reached the interface.
    bool press(const InputEvent& event) { return monitor.deliverLocalEvent(event).has_value(); }

    InputEventMonitor monitor;
    std::shared_ptr<KeyboardStateManager> manager = KeyboardStateManager::create(monitor);
    std::vector<Touch> touches;
    UUID first = UUID::random();
    UUID second = UUID::random();
};

TEST_F(KeyboardStateManagerTest, KeyStringsKeepOnlyTheFourModifiers) {
    EXPECT_EQ(KeyboardStateManager::keyString(0, 0), "0_0");
    EXPECT_EQ(KeyboardStateManager::keyString(0, modifierFlags::command), "0_1048576");
    EXPECT_EQ(KeyboardStateManager::keyString(12, modifierFlags::command | modifierFlags::capsLock | modifierFlags::function),
              "12_1048576");
}

TEST_F(KeyboardStateManagerTest, MappingFiresOnlyForItsExactModifiers) {
    manager->registerParameter(first, KeyboardStateManager::keyString(keyA, modifierFlags::command),
                               KeyboardMappingMode::toggle, false);
    EXPECT_FALSE(press(keyDown(keyA, modifierFlags::command | modifierFlags::capsLock)));  // consumed
    EXPECT_FLOAT_EQ(manager->value(first), 1);
    EXPECT_TRUE(press(keyDown(keyA)));
    EXPECT_TRUE(press(keyDown(keyA, modifierFlags::command | modifierFlags::shift)));
    EXPECT_FLOAT_EQ(manager->value(first), 1);
}

TEST_F(KeyboardStateManagerTest, ModesAndInversion) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    EXPECT_FLOAT_EQ(manager->value(first), 0);
    press(keyDown(keyA));
    press(keyDown(keyA, 0, true));  // auto-repeat acts once
    EXPECT_FLOAT_EQ(manager->value(first), 1);
    press(keyUp(keyA));
    press(keyDown(keyA));
    EXPECT_FLOAT_EQ(manager->value(first), 0);

    manager->registerParameter(second, "1_0", KeyboardMappingMode::increment, false);
    for (int i = 0; i < 12; ++i) press(keyDown(1));
    EXPECT_FLOAT_EQ(manager->value(second), 1);
    manager->updateMode(second, KeyboardMappingMode::decrement);
    EXPECT_FLOAT_EQ(manager->value(second), 0);  // a new mode starts from nothing
    press(keyDown(1));
    EXPECT_FLOAT_EQ(manager->value(second), 0);
    manager->updateMode(second, KeyboardMappingMode::increment);
    press(keyDown(1));
    press(keyDown(1));
    press(keyDown(1));
    EXPECT_NEAR(manager->value(second), 0.3f, 1e-6);
    manager->setInvert(second, true);
    EXPECT_NEAR(manager->value(second), 0.7f, 1e-6);

    UUID inverted = UUID::random();
    manager->registerParameter(inverted, "2_0", KeyboardMappingMode::toggle, true);
    EXPECT_FLOAT_EQ(manager->value(inverted), 1);
}

TEST_F(KeyboardStateManagerTest, DecrementFloorsAtZero) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::increment, false);
    press(keyDown(keyA));
    manager->registerParameter(first, "0_0", KeyboardMappingMode::decrement, false);
    EXPECT_FLOAT_EQ(manager->value(first), 0);
    manager->registerParameter(first, "0_0", KeyboardMappingMode::increment, false);
    press(keyDown(keyA));
    manager->updateMode(first, KeyboardMappingMode::decrement);
    press(keyDown(keyA));
    EXPECT_FLOAT_EQ(manager->value(first), 0);
}

TEST_F(KeyboardStateManagerTest, MomentaryHoldsWhileDownAndTellsTheTimeline) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    manager->registerParameter(second, "0_0", KeyboardMappingMode::momentary, false);
    press(keyDown(keyA));
    EXPECT_FLOAT_EQ(manager->value(first), 1);
    EXPECT_FLOAT_EQ(manager->value(second), 1);
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].ids, std::vector<UUID>{second});
    EXPECT_EQ(touches[0].end, TimelineTouchEnd::held);
    EXPECT_EQ(touches[1].ids, std::vector<UUID>{first});
    EXPECT_EQ(touches[1].end, TimelineTouchEnd::timeout);
    press(keyUp(keyA));
    EXPECT_FLOAT_EQ(manager->value(second), 0);
    EXPECT_FLOAT_EQ(manager->value(first), 1);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[2].ids, std::vector<UUID>{second});
    EXPECT_EQ(touches[2].end, TimelineTouchEnd::timeout);

    // A key that drives nothing still reports empty touches.
    touches.clear();
    EXPECT_TRUE(press(keyDown(40)));
    EXPECT_TRUE(press(keyUp(40)));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_TRUE(touches[0].ids.empty() && touches[1].ids.empty() && touches[2].ids.empty());
}

TEST_F(KeyboardStateManagerTest, RegistrationKeepsStateForTheSameModeOnly) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    press(keyDown(keyA));
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    EXPECT_FLOAT_EQ(manager->value(first), 1);
    EXPECT_EQ(manager->parameters("0_0").size(), 1u);
    manager->clearAll();
    EXPECT_FLOAT_EQ(manager->value(first), 1);  // state survives until re-registration
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    EXPECT_FLOAT_EQ(manager->value(first), 0);

    manager->registerParameter(first, "5_0", KeyboardMappingMode::toggle, false);
    EXPECT_TRUE(manager->parameters("0_0").empty());
    EXPECT_TRUE(press(keyDown(keyA)));  // the old key is free again
    manager->registerParameter(second, "5_0", KeyboardMappingMode::toggle, false);
    manager->unregisterKey("5_0");
    EXPECT_TRUE(manager->parameters("5_0").empty());
    manager->registerParameter(second, "6_0", KeyboardMappingMode::momentary, false);
    manager->unregisterParameter(second);
    EXPECT_TRUE(manager->parameters("6_0").empty());
    EXPECT_TRUE(press(keyDown(6)));
}

TEST_F(KeyboardStateManagerTest, TextFieldsAndLearningLeaveKeysAlone) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    monitor.setKeyWindowFirstResponder(FirstResponder{false, true, "MappingNameTextField", false});
    EXPECT_TRUE(press(keyDown(keyA)));
    EXPECT_FLOAT_EQ(manager->value(first), 0);
    monitor.setKeyWindowFirstResponder(std::nullopt);
    manager->setIsLearningMode(true);
    EXPECT_TRUE(press(keyDown(keyA)));
    EXPECT_FLOAT_EQ(manager->value(first), 0);
    EXPECT_TRUE(touches.empty());
    manager->setIsLearningMode(false);
    EXPECT_FALSE(press(keyDown(keyA)));
    EXPECT_FLOAT_EQ(manager->value(first), 1);
}

TEST_F(KeyboardStateManagerTest, GlobalMonitorDrivesMappingsWhenGranted) {
    manager->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
    monitor.deliverGlobalEvent(keyDown(keyA));
    EXPECT_FLOAT_EQ(manager->value(first), 1);

    InputEventMonitor refusing;
    refusing.setGrantsGlobalMonitors(false);
    auto local = KeyboardStateManager::create(refusing);
    EXPECT_TRUE(local->hasLocalMonitor());
    EXPECT_FALSE(local->hasGlobalMonitor());
}

TEST_F(KeyboardStateManagerTest, MonitorsGoWithTheManager) {
    InputEventMonitor own;
    {
        auto temporary = KeyboardStateManager::create(own);
        temporary->registerParameter(first, "0_0", KeyboardMappingMode::toggle, false);
        EXPECT_FALSE(own.deliverLocalEvent(keyDown(keyA)).has_value());
    }
    EXPECT_TRUE(own.deliverLocalEvent(keyDown(keyA)).has_value());
}

}  // namespace
}  // namespace quillora
