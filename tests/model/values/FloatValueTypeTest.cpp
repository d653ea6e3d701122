#include "model/values/FloatValueType.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(FloatValueTypeTest, MillisecondsAndHertzTexts) {
    struct Case {
        float value;
        const char* text;
    };
    const Case milliseconds[] = {{0, "0ms"},          {4, "4.0ms"},    {99.5f, "100ms"},  {994, "990ms"},
                                 {995, "1.00s"},      {1234, "1.23s"}, {1000, "1.00s"},   {12.4f, "12ms"}};
    for (const Case& c : milliseconds) EXPECT_EQ(FloatValueTypeFormat::formatMilliseconds(c.value), c.text) << c.value;
    const Case hertz[] = {{20, "20Hz"}, {999.4f, "999Hz"}, {999.5f, "1.0kHz"}, {20000, "20.0kHz"}};
    for (const Case& c : hertz) EXPECT_EQ(FloatValueTypeFormat::formatHertz(c.value), c.text) << c.value;
}

TEST(FloatValueTypeTest, NormalisedValuesInEachType) {
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::normalized, 0.25f), "0.250");
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::percentage, 0.5f), "50%");
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::time, 0.5f), "1.00s");
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::time, 0.002f), "4.0ms");
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::frequency, 0), "20Hz");
    EXPECT_EQ(FloatValueTypeFormat::formatNormalized(FloatValueType::frequency, 1), "20.0kHz");
}

}  // namespace
}  // namespace quillora
