#include "model/modulation/TriggerStepSize.h"

#include <gtest/gtest.h>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(TriggerStepSizeTest, StepsAndLabels) {
    EXPECT_FLOAT_EQ(step(TriggerStepSize::fourth), 0.25f);
    EXPECT_FLOAT_EQ(step(TriggerStepSize::seventh), 1.0f / 7);
    EXPECT_FLOAT_EQ(step(TriggerStepSize::golden), 0.618034f);  // not 1/1618
    EXPECT_EQ(label(TriggerStepSize::golden), "Phi");
    EXPECT_EQ(label(TriggerStepSize::thirtySecond), "1/32");
}

TEST(TriggerStepSizeTest, StoredAsTheRawValue) {
    EXPECT_EQ(decodeFromBytes<TriggerStepSize>("1618"), TriggerStepSize::golden);
    EXPECT_EQ(decodeFromBytes<TriggerStepSize>("16"), TriggerStepSize::sixteenth);
    EXPECT_THROW(decodeFromBytes<TriggerStepSize>("6"), DecodingError);
    EXPECT_EQ(encodeToJSON(TriggerStepSize::golden), nlohmann::json(1618));
}

}  // namespace
}  // namespace quillora
