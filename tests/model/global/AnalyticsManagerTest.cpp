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
    EXPECT_EQ(AnalyticsEvent::chainCreated().displayName(), "Chain Created");
    EXPECT_TRUE(AnalyticsEvent::chainCreated().properties().empty());
    const std::pair<AnalyticsEvent, const char*> chainEvents[] = {
        {AnalyticsEvent::chainDuplicated("3D"), "Chain Duplicated"},
        {AnalyticsEvent::chainDeleted("3D"), "Chain Deleted"},
        {AnalyticsEvent::chainSwitched("3D"), "Chain Switched"},
    };
    for (const auto& [event, name] : chainEvents) {
        EXPECT_EQ(event.displayName(), name);
        ASSERT_EQ(event.properties().size(), 1u) << name;
        EXPECT_EQ(std::get<std::string>(event.properties().at("track_type")), "3D") << name;
    }
}

}  // namespace
}  // namespace quillora
