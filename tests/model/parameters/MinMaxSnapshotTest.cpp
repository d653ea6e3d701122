#include "model/parameters/MinMaxSnapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/modulation/MinMaxValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(MinMaxSnapshotTest, AppliesAsStoredAndLeavesTheOtherSettings) {
    auto shaper = MinMaxValue::create();
    shaper->setInvertValue(true);
    shaper->setSmoothWrap(true);
    shaper->setIntegrateActive(true);
    MinMaxSnapshot reversed{0.9f, 0.1f, 0.8f, 0.2f, 0.05f, true, 0.3f, 0.4f};
    reversed.apply(*shaper);
    EXPECT_EQ(MinMaxSnapshot::capture(*shaper), reversed);
    EXPECT_TRUE(shaper->invertValue());
    EXPECT_TRUE(shaper->smoothWrap());
    EXPECT_TRUE(shaper->integrateActive());
    MinMaxSnapshot::capture(*shaper).apply(*shaper);
    EXPECT_EQ(MinMaxSnapshot::capture(*shaper), reversed);
    testing::settle();
}

TEST(MinMaxSnapshotTest, StoredFormNeedsAllEightKeys) {
    MinMaxSnapshot snapshot{0, 1, 0.25f, 0.75f, 0.5f, false, 0.1f, 0.2f};
    nlohmann::json stored = encodeToJSON(snapshot);
    EXPECT_EQ(stored.size(), 8u);
    EXPECT_EQ(decodeFromJSON<MinMaxSnapshot>(stored), snapshot);
    try {
        decodeFromBytes<MinMaxSnapshot>(R"({"minValue":0,"maxValue":1,"thresholdMin":0})");
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.key()->stringValue, "tresholdMin");
    }
    stored["offset"] = "none";
    EXPECT_THROW(decodeFromJSON<MinMaxSnapshot>(stored), DecodingError);
}

}  // namespace
}  // namespace quillora
