#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(NotificationCenterTest, DeliversByNameAndSender) {
    NotificationCenter center;
    int any = 0, fromSender = 0;
    int sender = 0, otherSender = 0;
    auto a = center.addObserver("renderFPSChanged", [&](const Notification&) { any++; });
    auto b = center.addObserver("renderFPSChanged", [&](const Notification&) { fromSender++; }, &sender);
    center.post("renderFPSChanged");
    center.post("renderFPSChanged", &otherSender);
    center.post("renderFPSChanged", &sender);
    center.post("somethingElse", &sender);
    EXPECT_EQ(any, 3);
    EXPECT_EQ(fromSender, 1);
}

TEST(NotificationCenterTest, RemovedObserverIsNotCalledEvenDuringAPost) {
    NotificationCenter center;
    int second = 0;
    NotificationObserver secondObserver;
    auto first = center.addObserver("n", [&](const Notification&) { secondObserver.remove(); });
    secondObserver = center.addObserver("n", [&](const Notification&) { second++; });
    center.post("n");
    center.post("n");
    EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace quillora
