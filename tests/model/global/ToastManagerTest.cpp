#include "model/global/ToastManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quillora {
namespace {

TEST(ToastManagerTest, ANewToastReplacesTheOneShownAndOnlyItsOwnTimerDismissesIt) {
    ToastManager& manager = ToastManager::shared();
    std::vector<std::pair<double, std::function<void()>>> timers;
    manager.setSchedulerForTesting([&](double seconds, std::function<void()> work) { timers.emplace_back(seconds, work); });
    manager.showWarning("First", "arrow.down.circle", 3.5);
    manager.showSuccess("Second");
    ASSERT_TRUE(manager.currentToast.get());
    EXPECT_EQ(manager.currentToast.get()->message, "Second");
    EXPECT_EQ(manager.currentToast.get()->type, ToastManager::Toast::ToastType::success);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_DOUBLE_EQ(timers[0].first, 3.5);
    timers[0].second();
    EXPECT_TRUE(manager.currentToast.get());
    timers[1].second();
    EXPECT_FALSE(manager.currentToast.get());
    manager.setSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace quillora
