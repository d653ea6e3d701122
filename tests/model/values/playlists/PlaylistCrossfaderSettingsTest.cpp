#include "model/values/playlists/PlaylistCrossfaderSettings.h"

#include <gtest/gtest.h>

#include "model/values/BoolValue.h"
#include "model/values/SelectValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

int64_t indexOfName(const std::string& name) {
    auto names = PlaylistCrossfaderSettings::blendOptionNames();
    return std::find(names.begin(), names.end(), name) - names.begin();
}

TEST(PlaylistCrossfaderSettingsTest, StoredFormRoundTripsAndFillsDefaults) {
    auto created = PlaylistCrossfaderSettings::create();
    PlaylistCrossfaderSettings& settings = *created;
    settings.setEnabled(true);
    settings.setDuration(1.5f);
    settings.setCurve(Track::CrossfadeCurve::expoInOut);
    nlohmann::json stored = encodeToJSON(settings);
    auto read = decodeFromJSON<std::shared_ptr<PlaylistCrossfaderSettings>>(stored);
    EXPECT_TRUE(read->enabled()->isOn());
    EXPECT_EQ(read->enabled()->id(), settings.enabled()->id());
    EXPECT_EQ(read->duration(), 1.5f);
    EXPECT_EQ(read->curve(), Track::CrossfadeCurve::expoInOut);
    EXPECT_EQ(encodeToJSON(*read), stored);

    auto empty = decodeFromJSON<std::shared_ptr<PlaylistCrossfaderSettings>>(nlohmann::json::object());
    EXPECT_FALSE(empty->enabled()->isOn());
    EXPECT_EQ(empty->duration(), 0.5f);
    EXPECT_EQ(empty->blendMode(), ISFMixer::BlendMode::mixBO);
    EXPECT_EQ(empty->curve(), Track::CrossfadeCurve::linear);
}

TEST(PlaylistCrossfaderSettingsTest, TheSelectAlwaysOffersTheCurrentNames) {
    nlohmann::json stored = encodeToJSON(*PlaylistCrossfaderSettings::create());
    stored["blendMode"] = "add";

    // Without a select, or with one that cannot be read, a new select follows the blend mode.
    for (std::optional<nlohmann::json> select : {std::optional<nlohmann::json>(), std::optional<nlohmann::json>(42)}) {
        nlohmann::json json = stored;
        json.erase("blendSelect");
        if (select) json["blendSelect"] = *select;
        auto read = decodeFromJSON<std::shared_ptr<PlaylistCrossfaderSettings>>(json);
        EXPECT_EQ(read->blendSelect()->options(), PlaylistCrossfaderSettings::blendOptionNames());
        EXPECT_EQ(read->blendSelect()->selected(),
                  indexOfName(std::string(ISFMixer::displayName(ISFMixer::BlendMode::add))));
    }

    // A stored select with old names gets the current ones.
    nlohmann::json json = stored;
    auto old = SelectValue::create({"Old A", "Old B"}, 0);
    json["blendSelect"] = encodeToJSON(*old);
    auto read = decodeFromJSON<std::shared_ptr<PlaylistCrossfaderSettings>>(json);
    EXPECT_EQ(read->blendSelect()->options(), PlaylistCrossfaderSettings::blendOptionNames());
}

TEST(PlaylistCrossfaderSettingsTest, TheSelectAndTheBlendModeFollowEachOther) {
    auto settings = PlaylistCrossfaderSettings::create();
    const auto& offered = ISFMixer::selectableBlendModes();
    settings->blendSelect()->setSelected(3);
    MainQueue::drain();
    EXPECT_EQ(settings->blendMode(), offered[3]);

    settings->setBlendMode(ISFMixer::BlendMode::screen);
    MainQueue::drain();
    EXPECT_EQ(settings->blendSelect()->selected(), indexOfName(std::string(ISFMixer::displayName(ISFMixer::BlendMode::screen))));
    // The select's move is taken back as the offered entry that stands for the mode.
    EXPECT_EQ(settings->blendMode(), ISFMixer::selectableForm(ISFMixer::BlendMode::screen));

    // A mode that is not offered leaves the select where it was.
    settings->setBlendMode(ISFMixer::BlendMode::depth);
    MainQueue::drain();
    EXPECT_EQ(settings->blendMode(), ISFMixer::BlendMode::depth);
    EXPECT_EQ(settings->blendSelect()->selected(), indexOfName(std::string(ISFMixer::displayName(ISFMixer::BlendMode::screen))));
}

TEST(PlaylistCrossfaderSettingsTest, MistypedSettingsFailTheReading) {
    nlohmann::json stored = encodeToJSON(*PlaylistCrossfaderSettings::create());
    std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"duration", "long"}, {"blendMode", "sparkle"}, {"curve", "wobbly"}, {"curve", 3}, {"enabled", "yes"}};
    for (const auto& [key, value] : cases) {
        nlohmann::json json = stored;
        json[key] = value;
        EXPECT_THROW(decodeFromJSON<std::shared_ptr<PlaylistCrossfaderSettings>>(json), DecodingError) << key;
    }
}

}  // namespace
}  // namespace quillora
