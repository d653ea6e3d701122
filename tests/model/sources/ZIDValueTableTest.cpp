#include "model/sources/ZIDValueTable.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora {
namespace {

TEST(ZIDValueTableTest, DeckFieldsAsMappingsReadThem) {
    ZIDValueTable& table = ZIDValueTable::shared();
    table.removeAllForTesting();
    table.setControlState(ZIDControlState{0.5, 1, {0.1, 0.2, 0.3, 0.4}});
    ZIDDeckState deck;
    deck.normalizedPosition = 1.5;
    deck.bpm = 160;
    deck.pitch = 0.75;
    deck.beatPosition = 10.25;
    deck.beat = 3;
    deck.isPlaying = true;
    struct Case {
        ZIDDeckField field;
        float expected;
    };
    const Case cases[] = {
        {ZIDDeckField::position, 1.0f}, {ZIDDeckField::bpm, 0.5f},        {ZIDDeckField::pitch, 0.25f},
        {ZIDDeckField::upfader, 0.3f},  {ZIDDeckField::beatPhase, 0.25f}, {ZIDDeckField::barPhase, 0.5625f},
        {ZIDDeckField::playing, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(table.deckFieldValue(c.field, deck, 2), c.expected) << shortLabel(c.field);
    deck.bpm = 0;
    deck.beat = 0;
    EXPECT_FLOAT_EQ(table.deckFieldValue(ZIDDeckField::bpm, deck, 2), 0.0f);
    EXPECT_FLOAT_EQ(table.deckFieldValue(ZIDDeckField::barPhase, deck, 2), 0.0625f);
    deck.eqLow = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FLOAT_EQ(table.deckFieldValue(ZIDDeckField::eqLow, deck, 2), 0.0f);
    EXPECT_FLOAT_EQ(table.mixerValue(true), 1.0f / 3.0f);
    EXPECT_FALSE(table.deckState(4));
    EXPECT_FALSE(table.deckState(0));
    table.removeAllForTesting();
}

TEST(ZIDValueTableTest, FieldLabelsAndDeckLetters) {
    EXPECT_EQ(zidDeckLetter(3), "D");
    EXPECT_EQ(zidDeckLetter(4), "?");
    EXPECT_EQ(shortLabel(ZIDDeckField::barPhase), "BAR");
    EXPECT_FALSE(zidDeckFieldFromRawValue(10));
}

}  // namespace
}  // namespace quillora
