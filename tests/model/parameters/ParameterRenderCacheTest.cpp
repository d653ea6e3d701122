#include "model/parameters/ParameterRenderCache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

// The start records of the three owners: their first evaluation always counts as a change.
TEST(ParameterRenderCacheTest, OwnersStartWithAValueTheyCannotHold) {
    auto number = FloatValue::create(0);
    EXPECT_TRUE(std::isinf(number->renderCache().lastRenderedValue));
    EXPECT_FALSE(number->renderCache().needsUpdate);
    EXPECT_FALSE(number->renderCache().map);
    EXPECT_EQ(number->renderCache().lastRenderedFrame, ParameterRenderCache<float>::noFrame);

    auto flag = BoolValue::create(true);
    EXPECT_FALSE(flag->renderCache().lastRenderedValue);
    EXPECT_TRUE(flag->renderCache().value);

    auto choice = SelectValue::create({"A", "B"}, 1);
    EXPECT_EQ(choice->renderCache().lastRenderedValue, -1);
    EXPECT_EQ(choice->renderCache().value, 1);
    EXPECT_TRUE(choice->renderCache().needsUpdate);
    EXPECT_FALSE(choice->renderCache().lastFrameWasDirty);
}

TEST(ParameterRenderCacheTest, AFirstFrameCountsAsAChangeEvenAtZero) {
    auto number = FloatValue::create(0);
    bool changed = false;
    testing::runFrame([&] { changed = number->updateForFrame(nullptr, nullptr, nullptr); });
    EXPECT_TRUE(changed);
    testing::runFrame([&] { changed = number->updateForFrame(nullptr, nullptr, nullptr); });
    EXPECT_FALSE(changed);
    testing::settle();
}

}  // namespace
}  // namespace quillora
