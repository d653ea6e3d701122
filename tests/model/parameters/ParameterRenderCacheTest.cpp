#include "model/parameters/ParameterRenderCache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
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


bool floatFrame(FloatValue& value, Project& project, uint64_t frame) {
    project.renderFrame = frame;
    bool changed = false;
    testing::runFrame([&] { changed = value.updateForFrame(nullptr, &project, nullptr); });
    return changed;
}

// An unmapped value counts a change only when it moves by more than 0.0001 since the last
// evaluation; each evaluation remembers what it rendered.
TEST(ParameterRenderCacheTest, UnmappedValuesChangeOnlyBeyondTheThreshold) {
    auto project = Project::create();
    auto number = FloatValue::create(0.5f);
    ASSERT_TRUE(floatFrame(*number, *project, 1));
    struct Step {
        float inputValue;
        bool changed;
    };
    const Step steps[] = {{0.50005f, false}, {0.5002f, true}, {0.5002f, false}, {0.4f, true}};
    uint64_t frame = 2;
    for (const Step& step : steps) {
        number->setInputValue(step.inputValue);
        testing::settle();
        EXPECT_EQ(floatFrame(*number, *project, frame++), step.changed) << step.inputValue;
        EXPECT_FLOAT_EQ(number->renderCache().lastRenderedValue, step.inputValue);
        EXPECT_EQ(number->renderCache().lastFrameWasDirty, step.changed);
    }
    testing::settle();
}

TEST(ParameterRenderCacheTest, AMappedValueChangesEveryFrameEvenFromAConstantSource) {
    auto project = Project::create();
    project->time().time = 0.25f;
    auto number = FloatValue::create(0.5f);
    number->setMap(ParameterSourceData(ParameterSource::time, 0));
    testing::settle();
    for (uint64_t frame = 1; frame <= 3; ++frame) EXPECT_TRUE(floatFrame(*number, *project, frame)) << frame;
    EXPECT_EQ(number->renderCache().lastRenderedFrame, 3u);
    // Asked twice in one frame, a mapped value is evaluated again: no reuse while mapped.
    EXPECT_TRUE(floatFrame(*number, *project, 3));
    testing::settle();
}

TEST(ParameterRenderCacheTest, ASwitchCreatedOnCountsItsFirstFrameAsAChange) {
    auto project = Project::create();
    auto flag = BoolValue::create(true);
    bool changed = false;
    project->renderFrame = 1;
    testing::runFrame([&] { changed = flag->updateForFrame(nullptr, project.get()); });
    EXPECT_TRUE(changed);
    testing::runFrame([&] { changed = flag->updateForFrame(nullptr, project.get()); });
    EXPECT_FALSE(changed);
    testing::settle();
}

}  // namespace
}  // namespace quillora
