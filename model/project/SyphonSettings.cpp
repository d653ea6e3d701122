#include "model/project/SyphonSettings.h"

#include "model/global/AnalyticsManager.h"
#include "platform/coding/Codable.h"
#include "platform/video/VideoOutput.h"

namespace quillora {

namespace {

struct SessionCount {
    int64_t active = 0;
    std::optional<std::chrono::system_clock::time_point> start;
    UserDefaults* firstTimeStore = nullptr;
    std::function<std::chrono::system_clock::time_point()> now;
};

SessionCount& sessionCount() {
    static SessionCount count;
    return count;
}

std::chrono::system_clock::time_point sessionNow() {
    auto& count = sessionCount();
    return count.now ? count.now() : std::chrono::system_clock::now();
}

}  // namespace

SyphonSettings::SyphonSettings() = default;

SyphonSettings::~SyphonSettings() {
    if (auto server = syphonServer_.exchange(nullptr)) server->stop();
    if (isCountedInSession_) externalOutputStopped();
}

void SyphonSettings::setOutputEnabled(bool enabled) {
    objectWillChange.emit();
    outputEnabled_ = enabled;
    cachedOutputEnabled_.store(enabled);
    if (enabled) {
        needsServerRestart_.store(true);
        if (!isCountedInSession_) {
            isCountedInSession_ = true;
            externalOutputStarted();
        }
    } else {
        if (auto server = syphonServer_.exchange(nullptr)) server->stop();
        if (isCountedInSession_) {
            isCountedInSession_ = false;
            externalOutputStopped();
        }
    }
    if (onOutputStateChanged) onOutputStateChanged();
    AnalyticsManager::shared().track(AnalyticsEvent::syphonOutputToggled(enabled));
}

void SyphonSettings::ensureServer() {
    if (!cachedOutputEnabled_.load()) return;
    if (!needsServerRestart_.load() && syphonServer_.load()) return;
    auto server = VideoOutputProvider::shared()->makeServer(serverName);
    if (!server) return;
    needsServerRestart_.store(false);
    if (auto old = syphonServer_.exchange(server)) old->stop();
    // Switched off while the server was being made: the main thread dropped the old one, drop this.
    if (!cachedOutputEnabled_.load()) {
        if (auto late = syphonServer_.exchange(nullptr)) late->stop();
    }
}

void SyphonSettings::externalOutputStarted() {
    auto& count = sessionCount();
    if (count.active++ != 0) return;
    count.start = sessionNow();
    AnalyticsManager::shared().track(AnalyticsEvent::performanceSessionStarted());
    bool first = count.firstTimeStore ? AnalyticsManager::claimFirstTime("firstOutputSent", *count.firstTimeStore)
                                      : AnalyticsManager::claimFirstTime("firstOutputSent");
    if (first) AnalyticsManager::shared().track(AnalyticsEvent::activationMilestoneReached("first_output_sent"));
}

void SyphonSettings::externalOutputStopped() {
    auto& count = sessionCount();
    if (count.active < 1) return;
    if (count.active-- != 1) return;
    int64_t seconds = 0;
    if (count.start)
        seconds = std::chrono::duration_cast<std::chrono::seconds>(sessionNow() - *count.start).count();
    count.start.reset();
    AnalyticsManager::shared().track(AnalyticsEvent::performanceSessionEnded(seconds));
}

int64_t SyphonSettings::activeExternalOutputCount() { return sessionCount().active; }

std::optional<std::chrono::system_clock::time_point> SyphonSettings::externalOutputSessionStart() {
    return sessionCount().start;
}

void SyphonSettings::setFirstTimeStoreForTesting(UserDefaults* store) { sessionCount().firstTimeStore = store; }

void SyphonSettings::setClockForTesting(std::function<std::chrono::system_clock::time_point()> now) {
    sessionCount().now = std::move(now);
}

std::shared_ptr<SyphonSettings> SyphonSettings::decode(const Decoder& decoder) {
    auto container = decoder.container();
    bool enabled = container.decodeIfPresent<bool>("output_enabled").value_or(false);
    auto settings = std::make_shared<SyphonSettings>();
    settings->setOutputEnabled(enabled);
    return settings;
}

void SyphonSettings::encode(Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("output_enabled", outputEnabled_);
}

}  // namespace quillora
