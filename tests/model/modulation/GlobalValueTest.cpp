#include "model/modulation/GlobalValue.h"

#include <gtest/gtest.h>

#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(GlobalValueTest, UpdateEvaluatesItsOwnValue) {
    auto global = GlobalValue::create("Global Signal 1");
    EXPECT_FLOAT_EQ(global->renderedValue(), 0.5f);
    global->floatValue()->setValue(0.7f);
    testing::waitForRenderWrites();
    float value = 0;
    testing::runFrame([&] { value = global->update(nullptr); });
    EXPECT_FLOAT_EQ(value, 0.7f);
    EXPECT_FLOAT_EQ(global->renderedValue(), 0.7f);
}

TEST(GlobalValueTest, StoredFormDefaults) {
    auto unnamed = decodeFromBytes<std::shared_ptr<GlobalValue>>(R"({"float_value": "loud"})");
    EXPECT_EQ(unnamed->name.get(), "Global Value");
    EXPECT_FLOAT_EQ(unnamed->floatValue()->inputValue(), 0.5f);
    auto global = GlobalValue::create("Tilt");
    auto again = decodeFromJSON<std::shared_ptr<GlobalValue>>(encodeToJSON(global));
    EXPECT_EQ(again->id, global->id);
    EXPECT_EQ(again->name.get(), "Tilt");
}

}  // namespace
}  // namespace quillora
