#include "model/modulation/AudioSourceMode.h"

#include <gtest/gtest.h>

#include "model/parameters/ParameterSourceData.h"
#include "tests/model/modulation/ModulationTestSupport.h"

namespace quillora {
namespace {

TEST(AudioSourceModeTest, NothingStoredStartsWithRhythmOnChannelZero) {
    testing::TemporaryDefaults defaults;
    EXPECT_EQ(AudioSourceModeMemory::lastUsed(*defaults), AudioSourceMode::rhythm);
    ParameterSourceData source = AudioSourceModeMemory::makeSource(AudioSourceMode::rhythm, *defaults);
    EXPECT_EQ(source.source, ParameterSource::rhythm);
    EXPECT_EQ(source.channel, 0);
    EXPECT_EQ(AudioSourceModeMemory::makeSource(AudioSourceMode::energy, *defaults).source, ParameterSource::energy);
    defaults->setString("audioMapping.lastMode", "drums");
    EXPECT_EQ(AudioSourceModeMemory::lastUsed(*defaults), AudioSourceMode::rhythm);
}

TEST(AudioSourceModeTest, RememberingKeepsFamilyAndChannel) {
    testing::TemporaryDefaults defaults;
    AudioSourceModeMemory::remember(ParameterSourceData(ParameterSource::audioHigh, 0), *defaults);
    EXPECT_EQ(AudioSourceModeMemory::lastUsed(*defaults), AudioSourceMode::bands);
    ParameterSourceData bands = AudioSourceModeMemory::makeSource(AudioSourceMode::bands, *defaults);
    EXPECT_EQ(bands.source, ParameterSource::audio);
    EXPECT_EQ(bands.channel, 1);

    AudioSourceModeMemory::remember(ParameterSourceData(ParameterSource::rhythmDominant, 2), *defaults);
    AudioSourceModeMemory::remember(ParameterSourceData(ParameterSource::energy, 0), *defaults);
    EXPECT_EQ(AudioSourceModeMemory::lastUsed(*defaults), AudioSourceMode::energy);
    EXPECT_EQ(defaults->integerForKey("audioMapping.lastRhythmChannel"), 2);
    EXPECT_EQ(defaults->integerForKey("audioMapping.lastBandChannel"), 1);

    AudioSourceModeMemory::remember(ParameterSourceData(ParameterSource::osc, 0), *defaults);
    EXPECT_EQ(AudioSourceModeMemory::lastUsed(*defaults), AudioSourceMode::energy);
}

}  // namespace
}  // namespace quillora
