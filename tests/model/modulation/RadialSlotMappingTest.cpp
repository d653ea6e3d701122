#include "model/modulation/RadialSlotMapping.h"

#include <gtest/gtest.h>

#include "model/modulation/LFOSlave.h"
#include "model/modulation/MinMaxValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(RadialSlotMappingTest, CaptureTakesMappingShaperAndLFO) {
    auto value = FloatValue::create(0.5f);
    EXPECT_FALSE(RadialSlotMapping::capture(*value));
    value->setMap(ParameterSourceData(ParameterSource::audio, 2));
    value->scale()->setMaxValue(0.6f);
    value->scale()->setInvertValue(true);
    std::optional<RadialSlotMapping> plain = RadialSlotMapping::capture(*value);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->sourceData, *value->map());
    EXPECT_FLOAT_EQ(plain->scaleMax, 0.6f);
    EXPECT_TRUE(plain->scaleInvert);
    EXPECT_FLOAT_EQ(plain->scaleSmoothRise, 0.08f);
    EXPECT_FALSE(plain->lfoType);
    nlohmann::json stored = encodeToJSON(*plain);
    EXPECT_FALSE(stored.contains("lfoMultiplier"));
    EXPECT_FALSE(stored.contains("lfoPhaseOffset"));

    // Smoothing takes no part in equality.
    value->scale()->setSmoothingActive(true);
    EXPECT_EQ(*RadialSlotMapping::capture(*value), *plain);
    EXPECT_EQ(RadialSlotMapping::capture(*value)->hash(), plain->hash());

    value->setMap(ParameterSourceData(ParameterSource::lfo, 0));
    value->lfo()->setType(LFOType::sine);
    value->lfo()->setMultiplier(TimeMultiplier::x256);
    std::optional<RadialSlotMapping> lfo = RadialSlotMapping::capture(*value);
    ASSERT_TRUE(lfo && lfo->lfoType);
    EXPECT_EQ(lfo->lfoTimeSource, TimeSource::time);
    EXPECT_EQ(lfo->lfoLabel(), "1/4 | SINE");
    EXPECT_EQ(decodeFromJSON<RadialSlotMapping>(encodeToJSON(*lfo)), *lfo);
    testing::settle();
}

TEST(RadialSlotMappingTest, Labels) {
    RadialSlotMapping midi(ParameterSourceData(ParameterSource::midi, 0));
    EXPECT_EQ(midi.sourceLabel(), std::string(shortLabel(ParameterSource::midi)));
    EXPECT_FALSE(midi.lfoLabel());
    midi.sourceData.channel = 2;
    EXPECT_EQ(midi.sourceLabel(), std::string(shortLabel(ParameterSource::midi)) + " 3");
}

}  // namespace
}  // namespace quillora
