#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

TEST(SerialQueueTest, RunsWorkInPostingOrderOnItsOwnThread) {
    SerialQueue queue("com.quillora.test-order");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
    bool onQueue = false;
    queue.sync([&] { onQueue = queue.isCurrent() && SerialQueue::current() == &queue; });
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, ThreadCarriesShortFormOfLabel) {
    EXPECT_EQ(SerialQueue::threadNameForLabel("com.quillora.renderMutexWrites"), "renderMutexWrit");
    EXPECT_EQ(SerialQueue::threadNameForLabel("com.tidewellforge.dspQueue"), "dspQueue");
    EXPECT_EQ(SerialQueue::threadNameForLabel("com.quillora.preview-present"), "preview-present");
    SerialQueue queue("com.quillora.laser.processing");
    char name[32] = {};
    queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
    EXPECT_STREQ(name, "laser.processin");
    EXPECT_EQ(queue.label(), "com.quillora.laser.processing");
}

TEST(SerialQueueTest, SyncFromInsideTheQueueRunsInline) {
    SerialQueue queue("com.quillora.test-inline");
    int value = 0;
    queue.sync([&] { queue.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueueTest, DestructionRunsWorkAlreadyQueued) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("com.quillora.test-drain");
        for (int i = 0; i < 50; ++i) queue.async([&] { ran++; });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(MainQueueTest, WorkPostedFromAnotherThreadRunsWhenTheMainThreadDrains) {
    ASSERT_TRUE(MainQueue::isMainThread());
    std::vector<int> order;
    bool ranOnMain = true;
    SerialQueue other("com.quillora.test-poster");
    other.sync([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        for (int i = 0; i < 3; ++i)
            MainQueue::async([&, i] {
                ranOnMain = ranOnMain && MainQueue::isMainThread();
                order.push_back(i);
            });
    });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(MainQueue::drain(), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ranOnMain);
}

TEST(MainQueueTest, RunUntilWaitsForDelayedWork) {
    bool fired = false;
    MainQueue::after(0.01, [&] { fired = true; });
    EXPECT_FALSE(fired);
    EXPECT_TRUE(MainQueue::runUntil([&] { return fired; }, 5.0));
}

}  // namespace
}  // namespace quillora
