#include "model/modulation/RadialMenuConfig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"
#include "tests/model/modulation/ModulationTestSupport.h"

namespace quillora {
namespace {

const RadialSlotMapping& mappingOf(const RadialMenuSlotContent& slot) { return std::get<RadialSlotMapping>(slot.value); }

TEST(RadialMenuConfigTest, NothingStoredGivesTheDefaultWheel) {
    testing::TemporaryDefaults defaults;
    std::vector<RadialMenuSlotContent> slots = RadialMenuConfig::load(*defaults);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(mappingOf(slots[0]).lfoType, LFOType::sine);
    EXPECT_EQ(mappingOf(slots[1]).lfoType, LFOType::triangle);
    EXPECT_EQ(mappingOf(slots[1]).lfoMultiplier, TimeMultiplier::x256);
    EXPECT_EQ(mappingOf(slots[2]).sourceData.source, ParameterSource::audio);
    EXPECT_EQ(mappingOf(slots[3]).sourceData.source, ParameterSource::midi);
    EXPECT_EQ(mappingOf(slots[4]).sourceData.source, ParameterSource::mouse);
    EXPECT_EQ(mappingOf(slots[4]).sourceData.channel, 1);
    EXPECT_EQ(slots[5], RadialMenuSlotContent::action(RadialMenuAction::copyMapping));
    EXPECT_EQ(slots[7], RadialMenuSlotContent::action(RadialMenuAction::clearMapping));
    EXPECT_FALSE(defaults->objectForKey(RadialMenuConfig::userDefaultsKey));  // nothing is stored
}

TEST(RadialMenuConfigTest, SlotsAreSavedWholeAndReadBack) {
    testing::TemporaryDefaults defaults;
    RadialSlotMapping osc(ParameterSourceData(ParameterSource::osc, 0, std::string("/fader/1")));
    osc.scaleMax = 0.5f;
    osc.openMappingOnSelect = true;
    RadialMenuConfig::setSlot(RadialMenuSlotContent::mapping(osc), 6, *defaults);
    RadialMenuConfig::setSlot(RadialMenuSlotContent::empty(), 8, *defaults);  // ignored
    std::vector<RadialMenuSlotContent> slots = RadialMenuConfig::load(*defaults);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[6], RadialMenuSlotContent::mapping(osc));
    EXPECT_TRUE(mappingOf(slots[6]).openMappingOnSelect);
    EXPECT_EQ(slots[5], RadialMenuConfig::defaultConfig().slots[5]);
    nlohmann::json stored = parseJSON(*defaults->stringForKey(RadialMenuConfig::userDefaultsKey));
    EXPECT_FALSE(stored["slots"][6]["mapping"].contains("lfoType"));
    EXPECT_EQ(stored["slots"][7]["type"], "action");
}

TEST(RadialMenuConfigTest, OneBadSlotIsEmptyInItsPlace) {
    testing::TemporaryDefaults defaults;
    nlohmann::json stored = encodeToJSON(RadialMenuConfig::defaultConfig());
    stored["slots"][2]["mapping"].erase("openMappingOnSelect");
    // Slots beyond the eight the menus show are not read.
    for (int i = 0; i < 100; ++i) stored["slots"].push_back(stored["slots"][2]);
    defaults->setString(RadialMenuConfig::userDefaultsKey, dumpJSON(stored));
    std::vector<RadialMenuSlotContent> expected = RadialMenuConfig::defaultConfig().slots;
    expected[2] = RadialMenuSlotContent::empty();
    EXPECT_EQ(RadialMenuConfig::load(*defaults), expected);
    defaults->setString(RadialMenuConfig::userDefaultsKey, "{not json");
    EXPECT_EQ(RadialMenuConfig::load(*defaults), RadialMenuConfig::defaultConfig().slots);
}

TEST(RadialMenuConfigTest, InitPadsAndCuts) {
    EXPECT_EQ(RadialMenuConfig({}).slots.size(), 8u);
    EXPECT_TRUE(RadialMenuConfig({}).slots[3].isEmpty());
    std::vector<RadialMenuSlotContent> ten(10, RadialMenuSlotContent::action(RadialMenuAction::previousMapping));
    EXPECT_EQ(RadialMenuConfig(ten).slots.size(), 8u);
}

}  // namespace
}  // namespace quillora
