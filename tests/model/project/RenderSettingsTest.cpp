#include "model/project/RenderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "model/global/AnalyticsClient.h"
#include "model/global/AnalyticsManager.h"
#include "model/global/RenderMutex.h"
#include "model/project/SyphonSettings.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/notify/NotificationCenter.h"

namespace quillora {
namespace {

using nlohmann::json;

class RecordingClient : public AnalyticsClient {
public:
    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name, properties);
    }
    std::vector<std::pair<std::string, std::string>> settingChanges() {
        std::lock_guard lock(mutex);
        std::vector<std::pair<std::string, std::string>> changes;
        for (const auto& [name, properties] : events)
            if (name == "Setting Changed")
                changes.emplace_back(std::get<std::string>(properties.at("setting_name")),
                                     std::get<std::string>(properties.at("new_value")));
        return changes;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, AnalyticsProperties>> events;
};

class RenderSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        AnalyticsManager::shared().setClient(client);
        RenderSettings::setCurrentFPS(RenderSettings::FPS::thirty);
        fpsObserver = NotificationCenter::defaultCenter().addObserver("renderFPSChanged",
                                                                      [this](const Notification&) { ++fpsPosts; });
        sizeObserver = NotificationCenter::defaultCenter().addObserver(
            "renderSizeChanged", [this](const Notification&) { ++sizePosts; });
    }
    void TearDown() override {
        AnalyticsManager::shared().flush();
        AnalyticsManager::shared().setClient(nullptr);
        // Leave the process-wide copies as a fresh start has them.
        RenderSettings::make();
        RenderSettings::setCurrentFPS(RenderSettings::FPS::thirty);
    }
    std::vector<std::pair<std::string, std::string>> settingChanges() {
        AnalyticsManager::shared().flush();
        return client->settingChanges();
    }

    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    int fpsPosts = 0;
    int sizePosts = 0;
    NotificationObserver fpsObserver;
    NotificationObserver sizeObserver;
};

json minimalForm() {
    return json{{"render_size", encodeToJSON(RenderSize(RenderSize::Size::size1920, RenderSize::AspectRatio::landscape))},
                {"fps", 60}};
}

TEST_F(RenderSettingsTest, ANewObjectHasTheDefaultsAndResetsTheProcessWideCopies) {
    RenderSettings::setAutoFrameRateEnabled(false);
    auto settings = RenderSettings::make();
    EXPECT_EQ(settings->renderSize().size(), (RenderSize::PixelSize{1280, 720}));
    EXPECT_EQ(settings->renderSize().aspectRatio(), RenderSize::AspectRatio::landscape);
    EXPECT_FALSE(settings->renderSize().hasCustomSize());
    EXPECT_EQ(settings->fps(), RenderSettings::FPS::thirty);
    EXPECT_EQ(settings->recordQuality(), RenderSettings::RecordQuality::high);
    EXPECT_EQ(settings->recordFPS(), RenderSettings::FPS::sixty);
    EXPECT_TRUE(settings->enableChainCrossfade());
    EXPECT_TRUE(settings->autoFrameRate());
    EXPECT_FALSE(settings->syphonSettings()->outputEnabled());
    EXPECT_EQ(RenderSettings::currentRenderSize(), RenderSettings::defaultRenderSize());
    EXPECT_TRUE(RenderSettings::chainCrossfadeEnabled());
    EXPECT_TRUE(RenderSettings::autoFrameRateEnabled());
    EXPECT_FALSE(RenderSettings::liveSourcesKeptAlive());
}

TEST_F(RenderSettingsTest, FrameRatePostsOnlyOnChangeButAlwaysReports) {
    auto settings = RenderSettings::make();
    settings->setFps(RenderSettings::FPS::thirty);
    EXPECT_EQ(fpsPosts, 0);
    settings->setFps(RenderSettings::FPS::sixty);
    EXPECT_EQ(fpsPosts, 1);
    EXPECT_EQ(RenderSettings::currentFPS(), RenderSettings::FPS::sixty);
    auto changes = settingChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (std::pair<std::string, std::string>{"fps", "30"}));
    EXPECT_EQ(changes[1], (std::pair<std::string, std::string>{"fps", "60"}));
}

TEST_F(RenderSettingsTest, LowResolutionModeRendersAtStep960AndUpscales) {
    auto settings = RenderSettings::make();
    RenderSize full(RenderSize::Size::size1920, RenderSize::AspectRatio::landscape);
    settings->setRenderSize(full);
    sizePosts = 0;
    settings->setLofiUpscale(true);
    RenderSize current = RenderSettings::currentRenderSize();
    EXPECT_EQ(current.size(), (RenderSize::PixelSize{960, 540}));
    EXPECT_EQ(current.renderSize(), RenderSize::Size::size960);
    EXPECT_FALSE(current.hasCustomSize());
    EXPECT_EQ(settings->upscaleToSize(), full);
    EXPECT_EQ(sizePosts, 1);

    settings->setLofiUpscale(false);
    EXPECT_EQ(RenderSettings::currentRenderSize(), full);
    settings->setRenderSize(RenderSize(RenderSize::Size::size640, RenderSize::AspectRatio::square));
    EXPECT_EQ(settings->upscaleToSize(), full) << "off, the upscale size keeps its last value";
    EXPECT_EQ(sizePosts, 3);
}

TEST_F(RenderSettingsTest, SwitchesReachTheirProcessWideCopiesAndReports) {
    auto settings = RenderSettings::make();
    settings->setEnableChainCrossfade(false);
    settings->setKeepLiveSourcesAlive(true);
    settings->setTripleBuffer3D(true);
    settings->setAutoFrameRate(false);
    EXPECT_FALSE(RenderSettings::chainCrossfadeEnabled());
    EXPECT_TRUE(RenderSettings::liveSourcesKeptAlive());
    EXPECT_TRUE(RenderSettings::tripleBuffer3DEnabled());
    EXPECT_FALSE(RenderSettings::autoFrameRateEnabled());
    settings->setRecordFormat(RenderSettings::RecordFormat::mov);
    settings->setRecordCodec(RenderSettings::RecordCodec::proRes422HQ);
    settings->setRecordHDR(true);
    renderMutexWriteQueue().sync([] {});
    EXPECT_TRUE(settings->cachedRecordHDR());
    auto changes = settingChanges();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"autoFrameRate", "false"}, {"recordFormat", "mov"}, {"recordCodec", "proRes422HQ"}, {"recordHDR", "true"}};
    EXPECT_EQ(changes, expected);
}

TEST_F(RenderSettingsTest, TheHDRCopyIsNotWrittenForSettingsThatAreGone) {
    auto settings = RenderSettings::make();
    std::weak_ptr<RenderSettings> weak = settings;
    // Hold the write queue so the posted write runs after the object went away.
    std::mutex gate;
    gate.lock();
    renderMutexWriteQueue().async([&gate] { std::lock_guard lock(gate); });
    settings->setRecordHDR(true);
    settings.reset();
    gate.unlock();
    renderMutexWriteQueue().sync([] {});
    EXPECT_TRUE(weak.expired());
}

TEST_F(RenderSettingsTest, MovContainerFollowsCodecThenFormat) {
    using Codec = RenderSettings::RecordCodec;
    using Format = RenderSettings::RecordFormat;
    struct Case {
        Codec codec;
        Format format;
        bool mov;
    };
    const Case cases[] = {{Codec::proRes422HQ, Format::mp4, true}, {Codec::proRes422, Format::mp4, true},
                          {Codec::hevc, Format::mp4, false},       {Codec::h264, Format::mov, true},
                          {Codec::h264, Format::mp4, false}};
    auto settings = RenderSettings::make();
    for (const Case& c : cases) {
        settings->setRecordCodec(c.codec);
        settings->setRecordFormat(c.format);
        EXPECT_EQ(settings->usesMovContainer(), c.mov) << RenderSettings::rawValue(c.codec);
    }
}

TEST_F(RenderSettingsTest, EncodingWritesItsKeysAndReadsBack) {
    auto settings = RenderSettings::make();
    settings->setRenderSize(RenderSize(RenderSize::Size::size1920, RenderSize::AspectRatio::portrait));
    settings->setFps(RenderSettings::FPS::fifty);
    settings->setRecordCodec(RenderSettings::RecordCodec::hevc);
    settings->setTripleBuffer3D(true);
    std::string bytes = encodeToBytes(*settings);
    std::vector<std::string> keys;
    const json stored = json::parse(bytes);
    for (auto it = stored.begin(); it != stored.end(); ++it) keys.push_back(it.key());
    std::vector<std::string> expected = {"render_size",        "fps",           "lofi_upscale",
                                         "enable_chain_crossfade", "keep_live_sources_alive", "triple_buffer3_d",
                                         "auto_frame_rate",    "syphon_settings", "ndi_settings",
                                         "vr_preview_settings", "immersive_settings", "laser_settings",
                                         "record_format",      "record_codec",  "record_h_d_r"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected) << "record quality, record rate and the upscale size are never stored";

    auto decoded = decodeFromBytes<std::shared_ptr<RenderSettings>>(bytes);
    EXPECT_EQ(decoded->renderSize(), settings->renderSize());
    EXPECT_EQ(decoded->fps(), RenderSettings::FPS::fifty);
    EXPECT_EQ(decoded->recordCodec(), RenderSettings::RecordCodec::hevc);
    EXPECT_TRUE(decoded->tripleBuffer3D());
    EXPECT_EQ(encodeToBytes(*decoded), bytes);
}

TEST_F(RenderSettingsTest, AMinimalFormDecodesToDefaultsAndIgnoresUnstoredKeys) {
    json form = minimalForm();
    form["record_quality"] = "low";
    form["record_f_p_s"] = 24;
    form["ndi_settings"] = json{{"output_enabled", true}, {"source_name", "Stage"}};
    auto settings = decodeFromJSON<std::shared_ptr<RenderSettings>>(form);
    EXPECT_EQ(settings->recordQuality(), RenderSettings::RecordQuality::high);
    EXPECT_EQ(settings->recordFPS(), RenderSettings::FPS::sixty);
    EXPECT_TRUE(settings->enableChainCrossfade());
    EXPECT_TRUE(settings->autoFrameRate());
    EXPECT_FALSE(settings->syphonSettings()->outputEnabled());
    EXPECT_EQ(settings->recordFormat(), RenderSettings::RecordFormat::mp4);
    EXPECT_EQ(RenderSettings::currentFPS(), RenderSettings::FPS::sixty);
    EXPECT_EQ(RenderSettings::currentRenderSize().size(), (RenderSize::PixelSize{1920, 1080}));
    // Settings of outputs this build does not run yet survive a save.
    EXPECT_EQ(encodeToJSON(*settings).at("ndi_settings"), form.at("ndi_settings"));
}

TEST_F(RenderSettingsTest, BadFormsFailAsWrongTypeAndLeaveTheRunningCopiesAlone) {
    auto without = [](const char* key) {
        json form = minimalForm();
        form.erase(key);
        return form;
    };
    auto with = [](const char* key, json value) {
        json form = minimalForm();
        form[key] = std::move(value);
        return form;
    };
    const std::pair<const char*, json> cases[] = {
        {"no fps", without("fps")},
        {"no render size", without("render_size")},
        {"fps 48", with("fps", 48)},
        {"fps text", with("fps", "60")},
        {"unknown codec", with("record_codec", "av1")},
        {"crossfade not a bool", with("enable_chain_crossfade", 1)},
        {"syphon not an object", with("syphon_settings", json::array())},
        {"laser not an object", with("laser_settings", 3)},
    };
    auto running = RenderSettings::make();
    running->setKeepLiveSourcesAlive(true);
    for (const auto& [name, form] : cases) {
        try {
            decodeFromJSON<std::shared_ptr<RenderSettings>>(form);
            ADD_FAILURE() << name << " decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << name;
            EXPECT_EQ(error.debugDescription(), "Wrong type for RenderSettings") << name;
        }
        EXPECT_EQ(RenderSettings::currentFPS(), RenderSettings::FPS::thirty) << name;
        EXPECT_TRUE(RenderSettings::liveSourcesKeptAlive()) << name;
    }
    EXPECT_EQ(SyphonSettings::activeExternalOutputCount(), 0);
}

}  // namespace
}  // namespace quillora
