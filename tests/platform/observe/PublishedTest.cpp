#include "platform/observe/Published.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace {

struct Model : ObservableObject {
    Published<int> count{0, this};
};

TEST(PublishedTest, AnnouncesEveryAssignmentBeforeStoringIt) {
    Model model;
    std::vector<std::pair<int, int>> seen;  // (announced value, value stored at that moment)
    int willChange = 0;
    auto a = model.count.sink([&](const int& next) { seen.emplace_back(next, model.count.get()); });
    auto c = Subscription(model.objectWillChange.connect([&] { willChange++; }));
    model.count = 3;
    model.count = 3;  // equal values announce too
    model.count = 5;
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 0}, {3, 3}, {5, 3}}));
    EXPECT_EQ(willChange, 3);
}

TEST(PublishedTest, DroppedSubscriptionStopsDelivery) {
    Published<std::string> name{"a"};
    int calls = 0;
    {
        auto subscription = name.sinkWithCurrent([&](const std::string&) { calls++; });
        EXPECT_EQ(calls, 1);
        name = "b";
        EXPECT_EQ(calls, 2);
    }
    name = "c";
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(name.get(), "c");
}

}  // namespace
}  // namespace quillora
