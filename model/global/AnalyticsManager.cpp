#include "model/global/AnalyticsManager.h"

#include "model/global/AnalyticsClient.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora {

AnalyticsManager& AnalyticsManager::shared() {
    static AnalyticsManager manager;
    return manager;
}

AnalyticsManager::AnalyticsManager() : queue_(std::make_unique<SerialQueue>("com.tidewellforge.analytics")) {}

AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::setClient(std::shared_ptr<AnalyticsClient> client) {
    std::lock_guard lock(mutex_);
    client_ = std::move(client);
}

void AnalyticsManager::track(const AnalyticsEvent& event) {
    std::shared_ptr<AnalyticsClient> client;
    {
        std::lock_guard lock(mutex_);
        client = client_;
    }
    if (!client) return;
    queue_->async([client, name = event.displayName(), properties = event.properties()] { client->track(name, properties); });
}

void AnalyticsManager::flush() { queue_->sync([] {}); }

bool AnalyticsManager::claimFirstTime(std::string_view name) { return claimFirstTime(name, UserDefaults::standard()); }

bool AnalyticsManager::claimFirstTime(std::string_view name, UserDefaults& defaults) {
    std::string key = "QuilloraFirstTimeFired:" + std::string(name);
    if (defaults.boolForKey(key)) return false;
    defaults.setBool(key, true);
    return true;
}

}  // namespace quillora
