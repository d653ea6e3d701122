#include "model/modulation/ModMappingDefaults.h"

#include <gtest/gtest.h>

#include "model/parameters/ParameterSourceData.h"
#include "tests/model/modulation/ModulationTestSupport.h"

namespace quillora {
namespace {

std::pair<ParameterSource, int64_t> kind(const ParameterSourceData& source) { return {source.source, source.channel}; }

TEST(ModMappingDefaultsTest, FreshDefaultsAreLocal) {
    testing::TemporaryDefaults defaults;
    EXPECT_EQ(kind(ModMappingDefaults::defaultLFOSource(*defaults)), std::pair(ParameterSource::lfo, int64_t{0}));
    EXPECT_EQ(kind(ModMappingDefaults::defaultSequencerSource(*defaults)),
              std::pair(ParameterSource::sequencer, int64_t{0}));
    EXPECT_EQ(kind(ModMappingDefaults::defaultGlobalSource(*defaults)), std::pair(ParameterSource::global, int64_t{0}));
}

TEST(ModMappingDefaultsTest, ChoicesAreRememberedPerFamily) {
    testing::TemporaryDefaults defaults;
    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::globalLFO, 3), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultLFOSource(*defaults)), std::pair(ParameterSource::globalLFO, int64_t{3}));
    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::lfo, 0), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultLFOSource(*defaults)), std::pair(ParameterSource::lfo, int64_t{0}));

    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::globalValue, 2), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultGlobalSource(*defaults)), std::pair(ParameterSource::globalValue, int64_t{2}));
    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::global, 5), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultGlobalSource(*defaults)), std::pair(ParameterSource::global, int64_t{5}));
    EXPECT_EQ(defaults->integerForKey("modMapping.lastGlobalValueChannel"), 2);

    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::globalSequencer, 4), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultSequencerSource(*defaults)),
              std::pair(ParameterSource::globalSequencer, int64_t{4}));
    ModMappingDefaults::rememberChoice(ParameterSourceData(ParameterSource::osc, 9), *defaults);
    EXPECT_EQ(kind(ModMappingDefaults::defaultSequencerSource(*defaults)),
              std::pair(ParameterSource::globalSequencer, int64_t{4}));
    EXPECT_EQ(kind(ModMappingDefaults::defaultGlobalSource(*defaults)), std::pair(ParameterSource::global, int64_t{5}));
}

}  // namespace
}  // namespace quillora
