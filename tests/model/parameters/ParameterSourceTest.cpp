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

TEST(ParameterSourceTest, ShortLabelsFallBackToTheDisplayName) {
    EXPECT_EQ(shortLabel(ParameterSource::melBand), "Mel Band");
    EXPECT_EQ(shortLabel(ParameterSource::loop), "REC");
    EXPECT_EQ(shortLabel(ParameterSource::quilloraListener), "Dozi");
    EXPECT_EQ(iconName(ParameterSource::vision), "figure.stand");
    EXPECT_EQ(color(ParameterSource::vision), ParameterSourceColor::violet);
    EXPECT_EQ(color(ParameterSource::mod2), ParameterSourceColor::sand);
    EXPECT_EQ(color(ParameterSource::trackMacro), ParameterSourceColor::brown);
    EXPECT_EQ(color(ParameterSource::energy), ParameterSourceColor::green);
}

TEST(ParameterSourceTest, BadgesPerKindAndChannel) {
    struct Case {
        ParameterSource kind;
        int64_t channel;
        const char* badge;
    };
    const Case cases[] = {
        {ParameterSource::audio, 0, "A1"},        {ParameterSource::audio, 9, "A10"},
        {ParameterSource::transport, 0, "STOP"},  {ParameterSource::transport, 1, "START"},
        {ParameterSource::mouse, 5, "MY"},        {ParameterSource::mouse, 0, "MX"},
        {ParameterSource::chroma, 12, "C"},       {ParameterSource::chroma, 1, "C#"},
        {ParameterSource::melBand, 4, "Air"},     {ParameterSource::melBand, 5, "Mel"},
        {ParameterSource::mfcc, -1, "MFCC"},      {ParameterSource::tonal, 7, "CONF"},
        {ParameterSource::rhythm, 2, "HH"},       {ParameterSource::rhythmDominant, 9, "DOM K"},
        {ParameterSource::zid, 64, "XFADE"},      {ParameterSource::zid, 65, "ACTIVE"},
        {ParameterSource::zid, 70, "ZID"},        {ParameterSource::zid, 36, "C\u00B7HIGH"},
        {ParameterSource::zid, 17, "B\u00B7BPM"}, {ParameterSource::zid, 42, "ZID"},
        {ParameterSource::zid, 31, "ZID"},        {ParameterSource::zid, 86, "?\u00B7FADER"},
        {ParameterSource::zid, -3, "A\u00B7POS"}, {ParameterSource::artnet, 513, "CH 2"},
        {ParameterSource::sound, 1, "S1 ENV"},    {ParameterSource::sound, 1000 + 16 + 9, "S2 SNR"},
        {ParameterSource::vision, 33, "LLC"},     {ParameterSource::vision, 59, "R?"},
        {ParameterSource::vision, 52, "VIS"},     {ParameterSource::vision, 200, "VIS"},
        {ParameterSource::global, 0, "GM1"},      {ParameterSource::global3, 2, "G3"},
        {ParameterSource::color, 9, "GM1"},       {ParameterSource::globalValue, 1, "GV2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(badgeLabel(c.kind, c.channel), c.badge) << rawValue(c.kind) << " " << c.channel;
    EXPECT_EQ(badgeLabel(ParameterSource::audio, INT64_MAX), "A9223372036854775808");
}

TEST(ParameterSourceTest, GroupingPredicates) {
    EXPECT_TRUE(isAudioBand(ParameterSource::audioRange3));
    EXPECT_FALSE(isAudioBand(ParameterSource::melBand));
    EXPECT_TRUE(isRhythm(ParameterSource::rhythmDominant));
    EXPECT_EQ(controlInputs().size(), 6u);
    EXPECT_TRUE(isControlInputKind(ParameterSource::osc));
    EXPECT_FALSE(isControlInputKind(ParameterSource::lfo));
    int numbered = 0;
    for (int i = 0; i < parameterSourceCount; ++i) numbered += hasNumberedChannels(static_cast<ParameterSource>(i));
    EXPECT_EQ(numbered, 24);
}

}  // namespace
}  // namespace quillora
