#include "model/project/SyphonSettings.h"

#include <gtest/gtest.h>

#include <mutex>

#include "model/global/AnalyticsClient.h"
#include "model/global/AnalyticsManager.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/video/VideoOutput.h"

namespace quillora {
namespace {

class RecordingClient : public AnalyticsClient {
public:
    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name, properties);
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, AnalyticsProperties>> events;
};

class FakeServer : public VideoOutputServer {
public:
    void publishFrame(unsigned, int, int) override {}
    void stop() override { stopped = true; }
    bool stopped = false;
};

class FakeProvider : public VideoOutputProvider {
public:
    bool isAvailable() const override { return available; }
    std::shared_ptr<VideoOutputServer> makeServer(const std::string& name) override {
        if (!available) return nullptr;
        names.push_back(name);
        servers.push_back(std::make_shared<FakeServer>());
        return servers.back();
    }
    bool available = true;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<FakeServer>> servers;
};

class SyphonSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SyphonSettings::activeExternalOutputCount(), 0);
        folder.emplace(std::move(TemporaryFolder::make("syphon").value()));
        firstTimeStore = std::make_unique<UserDefaults>("flags", folder->path());
        SyphonSettings::setFirstTimeStoreForTesting(firstTimeStore.get());
        SyphonSettings::setClockForTesting([this] { return now; });
        AnalyticsManager::shared().setClient(client);
        VideoOutputProvider::setShared(provider);
    }
    void TearDown() override {
        AnalyticsManager::shared().flush();
        AnalyticsManager::shared().setClient(nullptr);
        VideoOutputProvider::setShared(nullptr);
        SyphonSettings::setFirstTimeStoreForTesting(nullptr);
        SyphonSettings::setClockForTesting(nullptr);
    }
    std::vector<std::string> eventNames() {
        AnalyticsManager::shared().flush();
        std::lock_guard lock(client->mutex);
        std::vector<std::string> names;
        for (const auto& event : client->events) names.push_back(event.first);
        return names;
    }
    AnalyticsProperties lastProperties(const std::string& name) {
        AnalyticsManager::shared().flush();
        std::lock_guard lock(client->mutex);
        for (auto it = client->events.rbegin(); it != client->events.rend(); ++it)
            if (it->first == name) return it->second;
        return {};
    }

    std::optional<TemporaryFolder> folder;
    std::unique_ptr<UserDefaults> firstTimeStore;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
};

// Another output counting itself, as the network video and headset preview settings do.
struct OtherOutput {
    bool counted = false;
    void set(bool on) {
        if (on && !counted) SyphonSettings::externalOutputStarted();
        if (!on && counted) SyphonSettings::externalOutputStopped();
        counted = on;
    }
};

TEST_F(SyphonSettingsTest, OneSessionSpansOverlappingOutputs) {
    SyphonSettings syphon;
    OtherOutput other;
    syphon.setOutputEnabled(true);
    now += std::chrono::seconds(5);
    other.set(true);
    syphon.setOutputEnabled(false);
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 1);
    now += std::chrono::milliseconds(37'900);
    other.set(false);
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 0);
    EXPECT_FALSE(SyphonSettings::externalOutputSessionStart());
    const std::vector<std::string> expected = {"Performance Session Started", "Activation Milestone Reached",
                                               "Syphon Output Toggled", "Syphon Output Toggled",
                                               "Performance Session Ended"};
    EXPECT_EQ(eventNames(), expected);
    EXPECT_EQ(std::get<int64_t>(lastProperties("Performance Session Ended").at("duration_seconds")), 42);
    EXPECT_EQ(std::get<std::string>(lastProperties("Activation Milestone Reached").at("milestone")),
              "first_output_sent");
}

TEST_F(SyphonSettingsTest, TheFirstOutputMilestoneIsSentOncePerInstallation) {
    SyphonSettings syphon;
    for (int session = 0; session < 3; ++session) {
        syphon.setOutputEnabled(true);
        syphon.setOutputEnabled(false);
    }
    auto names = eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Activation Milestone Reached"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Performance Session Started"), 3);
}

TEST_F(SyphonSettingsTest, StoppingWithNothingCountedSendsNothing) {
    SyphonSettings::externalOutputStopped();
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 0);
    EXPECT_TRUE(eventNames().empty());
}

TEST_F(SyphonSettingsTest, ASecondSwitchOnCountsOnceAndReplacesTheServerNextFrame) {
    SyphonSettings syphon;
    int changes = 0;
    syphon.onOutputStateChanged = [&changes] { ++changes; };
    syphon.ensureServer();
    EXPECT_TRUE(provider->servers.empty()) << "off: no server";

    syphon.setOutputEnabled(true);
    EXPECT_EQ(syphon.currentServer(), nullptr) << "the server is made by the next frame";
    syphon.ensureServer();
    syphon.ensureServer();
    ASSERT_EQ(provider->servers.size(), 1u);
    EXPECT_EQ(provider->names[0], "Quillora Output");
    EXPECT_EQ(syphon.currentServer(), provider->servers[0]);

    syphon.setOutputEnabled(true);
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 1);
    syphon.ensureServer();
    ASSERT_EQ(provider->servers.size(), 2u);
    EXPECT_TRUE(provider->servers[0]->stopped);
    EXPECT_EQ(syphon.currentServer(), provider->servers[1]);

    auto held = syphon.currentServer();  // a frame publishing into it
    syphon.setOutputEnabled(false);
    EXPECT_TRUE(provider->servers[1]->stopped);
    EXPECT_EQ(syphon.currentServer(), nullptr);
    held->publishFrame(0, 1, 1);
    EXPECT_EQ(changes, 3);
}

TEST_F(SyphonSettingsTest, WithoutAVideoSystemTheNextFrameTriesAgain) {
    provider->available = false;
    SyphonSettings syphon;
    syphon.setOutputEnabled(true);
    syphon.ensureServer();
    EXPECT_EQ(syphon.currentServer(), nullptr);
    EXPECT_TRUE(syphon.needsServerRestart());
    provider->available = true;
    syphon.ensureServer();
    EXPECT_NE(syphon.currentServer(), nullptr);
    EXPECT_FALSE(syphon.needsServerRestart());
}

TEST_F(SyphonSettingsTest, StoredFormKeepsOnlyTheSwitch) {
    auto on = decodeFromBytes<std::shared_ptr<SyphonSettings>>(R"({"output_enabled":true})");
    EXPECT_TRUE(on->outputEnabled());
    EXPECT_TRUE(on->cachedOutputEnabled());
    EXPECT_TRUE(on->needsServerRestart());
    EXPECT_TRUE(on->isCountedInSession());
    EXPECT_EQ(on->currentServer(), nullptr);
    EXPECT_EQ(encodeToBytes(*on), R"({"output_enabled":true})");
    auto off = decodeFromBytes<std::shared_ptr<SyphonSettings>>("{}");
    EXPECT_FALSE(off->outputEnabled());
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<SyphonSettings>>(R"({"output_enabled":"yes"})"), DecodingError);
    on.reset();
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 0) << "a destroyed output stops counting itself";
}

}  // namespace
}  // namespace quillora
