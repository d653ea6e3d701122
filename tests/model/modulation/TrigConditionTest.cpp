#include "model/modulation/TrigCondition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(TrigConditionTest, Labels) {
    EXPECT_EQ(TrigCondition::probability(0.5f).label(), "50%");
    EXPECT_EQ(TrigCondition::probability(0.999f).label(), "99%");  // cut towards zero
    EXPECT_EQ(TrigCondition::cycle(2, 4).label(), "2:4");
    EXPECT_EQ(TrigCondition::notFill().label(), "!FILL");
    EXPECT_EQ(TrigCondition::first().label(), "1ST");
    EXPECT_EQ(TrigCondition::last().label(), "LAST");
}

TEST(TrigConditionTest, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(TrigCondition::probability(0.5f), TrigCondition::probability(0.5f));
    EXPECT_NE(TrigCondition::probability(0.5f), TrigCondition::cycle(1, 2));
    EXPECT_NE(TrigCondition::cycle(1, 2), TrigCondition::cycle(1, 3));
    EXPECT_EQ(TrigCondition::pre(), TrigCondition::pre());
    EXPECT_NE(TrigCondition::probability(NAN), TrigCondition::probability(NAN));
}

TEST(TrigConditionTest, StoredForm) {
    EXPECT_EQ(encodeToJSON(TrigCondition::cycle(1, 4)), nlohmann::json::parse(R"({"type":"cycle","pass":1,"of":4})"));
    EXPECT_EQ(encodeToJSON(TrigCondition::fill()), nlohmann::json::parse(R"({"type":"fill"})"));
    EXPECT_EQ(decodeFromBytes<TrigCondition>(R"({"type":"first","value":3})"), TrigCondition::first());
    EXPECT_EQ(decodeFromBytes<TrigCondition>(R"({"type":"probability","value":0.25})"), TrigCondition::probability(0.25f));
    for (const char* bad : {R"({"type":"probability"})", R"({"type":"cycle","pass":1})", R"({"type":"sometimes"})",
                            R"({"value":1})", R"([1])"})
        EXPECT_THROW(decodeFromBytes<TrigCondition>(bad), DecodingError) << bad;
}

}  // namespace
}  // namespace quillora
