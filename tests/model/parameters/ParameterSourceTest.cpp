#include "model/parameters/ParameterSource.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(ParameterSourceTest, RawValuesRoundTripForEveryKind) {
    for (int i = 0; i < parameterSourceCount; ++i) {
        auto kind = static_cast<ParameterSource>(i);
        EXPECT_EQ(parameterSourceFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(ParameterSource::global8), "global8");
    EXPECT_FALSE(parameterSourceFromRawValue("Fader").has_value());
}

TEST(ParameterSourceTest, MenuTitleAddsTheControlShortcut) {
    EXPECT_EQ(menuTitle(ParameterSource::time), "Time");
    EXPECT_EQ(menuTitle(ParameterSource::lfo), "LFO \u2303L");
    EXPECT_EQ(menuTitle(ParameterSource::globalValue), "Global Signal \u2303V");
    EXPECT_EQ(menuTitle(ParameterSource::audioHigh), "Audio Range 2 (Snare) \u2303H");
}

TEST(ParameterSourceTest, DecodingAnUnknownStringGivesFader) {
    EXPECT_EQ(decodeFromBytes<ParameterSource>("\"osc\""), ParameterSource::osc);
    EXPECT_EQ(decodeFromBytes<ParameterSource>("\"Fader\""), ParameterSource::fader);
    EXPECT_EQ(decodeFromBytes<ParameterSource>("\"nothing\""), ParameterSource::fader);
    EXPECT_THROW(decodeFromBytes<ParameterSource>("3"), DecodingError);
}

}  // namespace
}  // namespace quillora
