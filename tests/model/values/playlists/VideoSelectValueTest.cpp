#include "model/values/playlists/VideoSelectValue.h"

#include <gtest/gtest.h>

#include <any>
#include <map>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/sources/TransportStamp.h"
#include "model/values/playlists/LocalMediaNotice.h"
#include "platform/coding/Codable.h"
#include "platform/notify/NotificationCenter.h"
#include "tests/model/values/playlists/PlaylistTestSupport.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

using testing::press;
using testing::settle;

ExternalVideoSource movie(const std::string& name) {
    return ExternalVideoSource::local(MediaURL::fileURL("/movies/" + name));
}

class RecordingVideoRenderer : public VideoSelectValueDelegate {
public:
    void didSelectSource(const std::shared_ptr<ExternalVideoSourceWrapper>& item) override {
        calls.push_back(item->source.localURL() ? item->source.localURL()->lastPathComponent() : "stock");
    }
    void didClearSource() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

class VideoSelectValueTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::drain(); }
    void TearDown() override { settle(); }
    std::shared_ptr<VideoSelectValue> playlist(int count) {
        testing::LogCapture quiet;  // the files are not there: their clips say so
        std::vector<ExternalVideoSource> sources;
        for (int i = 0; i < count; ++i) sources.push_back(movie("m" + std::to_string(i) + ".mov"));
        auto value = VideoSelectValue::initFromSources(sources);
        value->setDelegate(renderer);
        settle();
        return value;
    }
    void frameAndRun(VideoSelectValue& value, float clock = 0) {
        frames.project->time().time = clock;
        frames.frame(value);
        MainQueue::drain();
    }
    testing::PlaylistFrames frames;
    std::shared_ptr<RecordingVideoRenderer> renderer = std::make_shared<RecordingVideoRenderer>();
};

TEST_F(VideoSelectValueTest, TheUpcomingClipIsTheNextOneUnlessRandomPicksAreExpected) {
    auto value = playlist(3);
    EXPECT_EQ(value->upcomingSource(), value->sources()[1]);
    EXPECT_FALSE(value->pendingRandomIndex());

    testing::mapToClock(*value->randomTrigger());
    auto upcoming = value->upcomingSource();
    ASSERT_TRUE(value->pendingRandomIndex());
    int64_t reserved = *value->pendingRandomIndex();
    EXPECT_NE(reserved, 0);
    EXPECT_EQ(upcoming, value->sources()[static_cast<size_t>(reserved)]);
    // Asking again keeps the reservation.
    EXPECT_EQ(value->upcomingSource(), upcoming);

    frameAndRun(*value, 0);
    frameAndRun(*value, 1);
    EXPECT_EQ(value->selected(), reserved);
    EXPECT_FALSE(value->pendingRandomIndex());
    EXPECT_EQ(value->lastPickKind(), VideoSelectValue::PickKind::random);
}

TEST_F(VideoSelectValueTest, WithBothTriggersMappedTheLastPickKindDecides) {
    auto value = playlist(4);
    testing::mapToClock(*value->randomTrigger());
    testing::mapToClock(*value->nextTrigger());
    value->performSelectRandom();
    value->upcomingSource();
    EXPECT_TRUE(value->pendingRandomIndex());
    value->performSelectNext();
    EXPECT_EQ(value->lastPickKind(), VideoSelectValue::PickKind::next);
    // The reservation survives a next pick but is not what next predicts.
    EXPECT_TRUE(value->pendingRandomIndex());
    EXPECT_EQ(value->upcomingSource(), value->sources()[static_cast<size_t>((value->selected() + 1) % 4)]);
}

TEST_F(VideoSelectValueTest, AStaleReservationIsDrawnAgain) {
    auto value = playlist(5);
    testing::mapToClock(*value->randomTrigger());
    value->upcomingSource();
    int64_t reserved = *value->pendingRandomIndex();
    // The reserved clip became the selected one.
    value->setSelected(reserved);
    value->upcomingSource();
    ASSERT_TRUE(value->pendingRandomIndex());
    EXPECT_NE(*value->pendingRandomIndex(), reserved);
    value->performSelectRandom();
    EXPECT_FALSE(value->pendingRandomIndex());

    // The list shrank to the reservation's position.
    value->setSelected(0);
    value->upcomingSource();
    for (int attempt = 0; attempt < 100 && *value->pendingRandomIndex() < 2; ++attempt) {
        value->performSelectRandom();
        value->setSelected(0);
        value->upcomingSource();
    }
    int64_t shrunkReservation = *value->pendingRandomIndex();
    ASSERT_GE(shrunkReservation, 2);
    auto items = value->sources();
    items.resize(static_cast<size_t>(shrunkReservation));
    value->setSources(items);
    value->upcomingSource();
    ASSERT_TRUE(value->pendingRandomIndex());
    EXPECT_LT(*value->pendingRandomIndex(), shrunkReservation);
    EXPECT_NE(*value->pendingRandomIndex(), 0);
}

TEST_F(VideoSelectValueTest, ATransportRestartDropsTheReservationAndSelectsTheFirstClip) {
    auto value = playlist(4);
    testing::mapToClock(*value->randomTrigger());
    value->setSelected(2);
    value->upcomingSource();
    frameAndRun(*value);
    incrementTransportRestartStamp();
    frameAndRun(*value);
    EXPECT_EQ(value->selected(), 0);
    EXPECT_FALSE(value->pendingRandomIndex());
    value->upcomingSource();
    EXPECT_TRUE(value->pendingRandomIndex());
}

TEST_F(VideoSelectValueTest, FewerThanTwoClipsPredictNothingAndPickNothing) {
    for (int count : {0, 1}) {
        auto value = playlist(count);
        EXPECT_EQ(value->upcomingSource(), nullptr);
        value->performSelectRandom();
        EXPECT_EQ(value->selected(), 0);
        EXPECT_EQ(value->lastPickKind(), VideoSelectValue::PickKind::next);
    }
}

TEST_F(VideoSelectValueTest, ThePlayTriggerIsEvaluatedEachFrameForTheRenderer) {
    auto value = playlist(2);
    press(*value->playTrigger(), true);
    frameAndRun(*value);
    EXPECT_TRUE(value->playTrigger()->cachedRenderValue());
    testing::mapToClock(*value->playTrigger());
    frameAndRun(*value, 0);
    EXPECT_FALSE(value->playTrigger()->cachedRenderValue());
    frameAndRun(*value, 1);
    EXPECT_TRUE(value->playTrigger()->cachedRenderValue());
    EXPECT_EQ(value->selected(), 0);
}

TEST_F(VideoSelectValueTest, RelinkingPlaysTheClipAndKeepsTheSelection) {
    auto value = playlist(3);
    std::vector<std::filesystem::path> notices;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        std::string(LocalMediaNotice::name), [&](const Notification& notification) {
            auto info = std::any_cast<std::map<std::string, std::any>>(notification.userInfo);
            notices.push_back(std::any_cast<std::filesystem::path>(info.at("url")));
        });
    auto clip = value->sources()[2];
    clip->urlImage = MediaURL::fromString("https://example/preview.jpeg");
    renderer->calls.clear();
    value->relinkSource(clip, movie("other.mp4"));
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"other.mp4"});
    EXPECT_FALSE(clip->urlImage.get());
    EXPECT_EQ(notices, std::vector<std::filesystem::path>{"/movies/other.mp4"});

    testing::InstalledFileChooser installed;
    installed.chooser->answer = {"/picked/Replacement.MOV"};
    value->replaceItem(clip);
    ASSERT_EQ(installed.chooser->requests.size(), 1u);
    EXPECT_EQ(installed.chooser->requests[0].message, "Select a replacement video");
    EXPECT_EQ(clip->source.localURL()->path(), "/picked/Replacement.MOV");

    notices.clear();
    PexelsVideo stock;
    stock.id = 5;
    value->addSources({movie("a.mp4"), ExternalVideoSource::pexels(stock), movie("b.webm")});
    EXPECT_EQ(value->selected(), 0);
    EXPECT_EQ(notices, (std::vector<std::filesystem::path>{"/movies/a.mp4", "/movies/b.webm"}));
    notices.clear();
    value->addSource(movie("c.mkv"));
    EXPECT_EQ(value->selected(), 6);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(value->addFile("/drop/Clip.MOV"));
    EXPECT_EQ(value->selected(), 7);
    EXPECT_FALSE(value->addFile("/drop/photo.png"));
    EXPECT_EQ(value->sources().size(), 8u);
}

TEST_F(VideoSelectValueTest, StoredFormToleratesTheAutoPlayerAndNamesItsFailure) {
    testing::LogCapture quiet;
    nlohmann::json stored = testing::playlistFixture("video_value.json");
    auto value = decodeFromJSON<std::shared_ptr<VideoSelectValue>>(stored);
    ASSERT_EQ(value->sources().size(), 2u);
    EXPECT_TRUE(value->sources()[1]->useOriginalVideo);
    EXPECT_TRUE(value->playTrigger()->isOn());
    EXPECT_FALSE(value->nextTrigger()->isOn());
    EXPECT_EQ(value->autoplay()->playback(), AutoPlayer::Playback::twoBars);
    nlohmann::json written = encodeToJSON(*value);
    EXPECT_EQ(written.size(), 7u);
    EXPECT_EQ(written["sources"][0]["source"], stored["sources"][0]["source"]);

    nlohmann::json withoutAutoplay = stored;
    withoutAutoplay.erase("autoplay");
    withoutAutoplay.erase("play_trigger");
    nlohmann::json badAutoplay = stored;
    badAutoplay["autoplay"] = "fast";
    for (const nlohmann::json& tolerated : {withoutAutoplay, badAutoplay}) {
        auto read = decodeFromJSON<std::shared_ptr<VideoSelectValue>>(tolerated);
        EXPECT_EQ(read->autoplay()->playback(), AutoPlayer::Playback::none);
        EXPECT_FALSE(read->autoplay()->isTimeActive());
    }
    EXPECT_FALSE(decodeFromJSON<std::shared_ptr<VideoSelectValue>>(withoutAutoplay)->playTrigger()->isOn());

    nlohmann::json noSelection = stored;
    noSelection.erase("selected");
    nlohmann::json badSources = stored;
    badSources["sources"] = {{"id", 1}};
    nlohmann::json badTrigger = stored;
    badTrigger["play_trigger"] = 3;
    for (const nlohmann::json& damaged : {noSelection, badSources, badTrigger}) {
        try {
            decodeFromJSON<std::shared_ptr<VideoSelectValue>>(damaged);
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.typeName(), "VideoSelectValue");
            EXPECT_EQ(error.debugDescription(), "Wrong type for Video Select Value");
            EXPECT_FALSE(error.underlyingError());
        }
    }
}

}  // namespace
}  // namespace quillora
