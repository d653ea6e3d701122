#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "model/global/AnalyticsEvent.h"

namespace quillora {

class AnalyticsClient;
class SerialQueue;
class UserDefaults;

// The one front end to the analytics client: callers hand it events from any thread and never
// wait; every client call runs on the queue "com.tidewellforge.analytics". Without a client
// (analytics off) events are dropped.
class AnalyticsManager {
public:
    static AnalyticsManager& shared();
    AnalyticsManager();
    ~AnalyticsManager();

    void setClient(std::shared_ptr<AnalyticsClient> client);
    void track(const AnalyticsEvent& event);
    // Waits until every event handed over so far has reached the client.
    void flush();

    // True exactly once per flag name on this installation, whether analytics is on or off.
    static bool claimFirstTime(std::string_view name);
    static bool claimFirstTime(std::string_view name, UserDefaults& defaults);

private:
    std::mutex mutex_;
    std::shared_ptr<AnalyticsClient> client_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace quillora
