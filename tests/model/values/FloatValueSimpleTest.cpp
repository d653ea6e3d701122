#include "model/values/FloatValueSimple.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(FloatValueSimpleTest, DisplayTextFollowsTypeAndRange) {
    struct Case {
        FloatValueType type;
        std::optional<FloatValueSimple::Range> range;
        float input;
        const char* text;
    };
    const Case cases[] = {
        {FloatValueType::normalized, std::nullopt, 0.25f, "0.250"},
        {FloatValueType::percentage, std::nullopt, 0.5f, "50%"},
        {FloatValueType::time, std::nullopt, 0.5f, "1.00s"},
        {FloatValueType::time, std::nullopt, 0, "0ms"},
        {FloatValueType::normalized, FloatValueSimple::Range{-1, 1}, 0.75f, "0.500"},
        {FloatValueType::time, FloatValueSimple::Range{0, 500}, 0.08f, "40ms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatValueSimple::create(c.type, c.range, c.input)->displayString(), c.text) << c.text;
}

TEST(FloatValueSimpleTest, RangeValuesMayLeaveTheRange) {
    auto empty = FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{2, 2}, 0.5f);
    empty->setRangeValue(7);
    auto wide = FloatValueSimple::create(FloatValueType::normalized, FloatValueSimple::Range{0, 10}, 0.5f);
    wide->setRangeValue(15);
    testing::waitForRenderQueue();
    MainQueue::drain();
    testing::waitForRenderQueue();
    EXPECT_FLOAT_EQ(empty->inputValue(), 0);
    EXPECT_FLOAT_EQ(wide->inputValue(), 1.5f);
    EXPECT_FLOAT_EQ(wide->threadInputValue(), 1.5f);
    EXPECT_FLOAT_EQ(wide->renderedValue(), 1.5f);
}

TEST(FloatValueSimpleTest, RiseAndFallSmoothing) {
    auto setting = FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0);
    setting->setSmoothingActive(true);
    setting->setInputValue(1);
    testing::waitForRenderQueue();
    EXPECT_FLOAT_EQ(setting->renderValue(10.0), 0);  // the first evaluation only starts the clock
    EXPECT_NEAR(setting->renderValue(10.1), 1 - std::exp(-1.0f), 1e-5);
    EXPECT_NEAR(setting->renderValue(12.0), 1 - std::exp(-1.0f), 1e-5);  // a gap of a second or more holds
    setting->setSmoothingActive(false);
    testing::waitForRenderQueue();
    EXPECT_FLOAT_EQ(setting->renderValue(12.1), 1);
}

TEST(FloatValueSimpleTest, MirrorUpdatesAreThrottledAndOnlyWhileObserved) {
    auto setting = FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0);
    setting->setSmoothingActive(true);
    setting->setSmoothRise(0);
    setting->setInputValue(1);
    testing::waitForRenderQueue();
    MainQueue::drain();
    setting->manValRender().setValue(0);
    setting->renderValue(1.0);
    setting->renderValue(1.01);  // jumps to 1, within 1/15 s of the last check: no post
    // Counted by the mirror, not by main-queue tasks, which other work may add.
    MainQueue::drain();
    EXPECT_FLOAT_EQ(setting->manValRender().value(), 0);
    setting->manValRender().setObserverCount(1);
    setting->renderValue(1.02);  // within 1/15 s of the last check
    MainQueue::drain();
    EXPECT_FLOAT_EQ(setting->manValRender().value(), 0);
    setting->renderValue(1.2);
    MainQueue::drain();
    EXPECT_FLOAT_EQ(setting->manValRender().value(), 1);
}

TEST(FloatValueSimpleTest, StoredFormDefaultsAndFailures) {
    auto minimal = decodeFromBytes<std::shared_ptr<FloatValueSimple>>(
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","inputValue":0.3})");
    EXPECT_EQ(minimal->valueType(), FloatValueType::normalized);
    EXPECT_FLOAT_EQ(minimal->smoothRise(), 100);
    EXPECT_FLOAT_EQ(minimal->smoothFall(), 100);
    EXPECT_FALSE(minimal->smoothingActive());
    EXPECT_FALSE(minimal->defaultValue.has_value());
    auto halfRange = decodeFromBytes<std::shared_ptr<FloatValueSimple>>(
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","inputValue":0.3,"customRangeMin":-1})");
    EXPECT_FALSE(halfRange->customRange().has_value());
    for (const char* bad : {R"({"inputValue":0.3})", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
                            R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","inputValue":0.3,"valueType":"angle"})"})
        EXPECT_THROW(decodeFromBytes<std::shared_ptr<FloatValueSimple>>(bad), DecodingError) << bad;

    auto full = FloatValueSimple::create(FloatValueType::frequency, FloatValueSimple::Range{100, 200}, 0.4f, 30, 60);
    full->setSmoothingActive(true);
    auto copy = decodeFromJSON<std::shared_ptr<FloatValueSimple>>(encodeToJSON(full));
    EXPECT_EQ(encodeToJSON(copy), encodeToJSON(full));
    EXPECT_TRUE(copy->threadSmoothingActive());
    EXPECT_FLOAT_EQ(copy->threadRangeMin(), 100);
}

}  // namespace
}  // namespace quillora
