#include "model/global/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "model/global/AnalyticsClient.h"

namespace quillora {
namespace {

class CountingClient : public AnalyticsClient {
public:
    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex);
        names.push_back(name);
        last = properties;
    }
    std::mutex mutex;
    std::vector<std::string> names;
    AnalyticsProperties last;
};

TEST(AnalyticsManagerTest, EventsReachTheClientOnItsQueueOnlyWhenOne) {
    AnalyticsManager manager;
    manager.track(AnalyticsEvent::parameterUnmapped("lfo"));  // off: dropped
    auto client = std::make_shared<CountingClient>();
    manager.setClient(client);
    manager.track(AnalyticsEvent::effectAdded("Blur", "effect"));
    manager.flush();
    ASSERT_EQ(client->names, std::vector<std::string>{"Effect Added"});
    EXPECT_EQ(std::get<std::string>(client->last.at("effect_name")), "Blur");
    EXPECT_EQ(std::get<std::string>(client->last.at("effect_type")), "effect");
}

TEST(AnalyticsManagerTest, EventNamesAndProperties) {
    AnalyticsEvent mapped = AnalyticsEvent::parameterMapped("midi", false);
    EXPECT_EQ(mapped.displayName(), "Parameter Mapped");
    EXPECT_EQ(mapped.properties().size(), 2u);
    EXPECT_FALSE(std::get<bool>(mapped.properties().at("is_first_time")));
    EXPECT_EQ(AnalyticsEvent::parameterUnmapped("osc").displayName(), "Parameter Unmapped");
}

}  // namespace
}  // namespace quillora
