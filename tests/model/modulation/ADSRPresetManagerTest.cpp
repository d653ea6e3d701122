#include "model/modulation/ADSRPresetManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"
#include "tests/model/modulation/ModulationTestSupport.h"

namespace quillora {
namespace {

ADSRPreset preset(const std::string& name) { return ADSRPreset{UUID::random(), name, "waveform", 0.1f, 0.2f, 0.3f, 0.4f}; }

TEST(ADSRPresetManagerTest, SavingReplacesByIdInPlaceOrAppends) {
    testing::TemporaryDefaults defaults;
    ADSRPresetManager manager(*defaults);
    ADSRPreset first = preset("One");
    ADSRPreset second = preset("Two");
    manager.save(first);
    manager.save(second);
    first.name = "One again";
    manager.save(first);
    ASSERT_EQ(manager.userPresets->size(), 2u);
    EXPECT_EQ(manager.userPresets.get()[0].name, "One again");
    EXPECT_EQ(manager.userPresets.get()[1].name, "Two");

    ADSRPresetManager reloaded(*defaults);
    EXPECT_EQ(reloaded.userPresets.get(), manager.userPresets.get());
}

TEST(ADSRPresetManagerTest, OneBadStoredPresetIsDroppedAlone) {
    testing::TemporaryDefaults defaults;
    nlohmann::json stored = nlohmann::json::array(
        {encodeToJSON(preset("Good")), encodeToJSON(preset("Bad")), encodeToJSON(preset("Also good"))});
    stored[1].erase("icon");
    defaults->setString(ADSRPresetManager::userDefaultsKey, dumpJSON(stored));
    ADSRPresetManager manager(*defaults);
    ASSERT_EQ(manager.userPresets->size(), 2u);
    EXPECT_EQ(manager.userPresets.get()[0].name, "Good");
    EXPECT_EQ(manager.userPresets.get()[1].name, "Also good");
    EXPECT_EQ(defaults->stringForKey(ADSRPresetManager::userDefaultsKey), dumpJSON(stored));  // untouched

    manager.save(preset("Fresh"));
    auto kept = decodeFromBytes<std::vector<ADSRPreset>>(*defaults->stringForKey(ADSRPresetManager::userDefaultsKey));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].name, "Fresh");
}

}  // namespace
}  // namespace quillora
