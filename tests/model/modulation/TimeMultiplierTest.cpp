#include "model/modulation/TimeMultiplier.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(TimeMultiplierTest, RawValuesAreTheFactors) {
    struct Case {
        int64_t raw;
        std::optional<TimeMultiplier> expected;
    };
    const Case cases[] = {{192, TimeMultiplier::x3}, {3, TimeMultiplier::skip1}, {64, TimeMultiplier::x64},
                          {2048, TimeMultiplier::x2048}, {6, std::nullopt}, {0, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeMultiplierFromRawValue(c.raw), c.expected) << c.raw;
        nlohmann::json stored = c.raw;
        if (c.expected)
            EXPECT_EQ(decodeFromJSON<TimeMultiplier>(stored), *c.expected);
        else
            EXPECT_THROW(decodeFromJSON<TimeMultiplier>(stored), DecodingError);
    }
    EXPECT_FLOAT_EQ(factor(TimeMultiplier::x3), 192);
    EXPECT_EQ(encodeToJSON(TimeMultiplier::x3), nlohmann::json(192));
}

TEST(TimeMultiplierTest, LabelsAndPickerCases) {
    EXPECT_EQ(barsLabel(TimeMultiplier::x1), "64 Bars    ");
    EXPECT_EQ(barsLabel(TimeMultiplier::x64).size(), 15u);
    EXPECT_EQ(barsLabel(TimeMultiplier::x3), "1/3            ");
    EXPECT_EQ(keyEquivalent(TimeMultiplier::skip1), 'p');
    EXPECT_EQ(keyEquivalent(TimeMultiplier::x2048), 'e');
    EXPECT_EQ(std::size(timeMultiplierSelectableCases), 13u);
    EXPECT_EQ(std::count(std::begin(timeMultiplierSelectableCases), std::end(timeMultiplierSelectableCases),
                         TimeMultiplier::skip1),
              0);
    EXPECT_EQ(timeMultiplierSelectableCases[8], TimeMultiplier::x3);  // between x128 and x256
}

}  // namespace
}  // namespace quillora
