#include "model/chain/SlotSwitchEvaluator.h"

#include <gtest/gtest.h>

#include "model/chain/SlotSwitchControls.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

class Controls : public SlotSwitchControls {
public:
    std::shared_ptr<BoolValue> next = BoolValue::create(false);
    std::shared_ptr<BoolValue> previous = BoolValue::create(false);
    std::shared_ptr<BoolValue> random = BoolValue::create(false);
    const std::shared_ptr<BoolValue>& nextTrigger() const override { return next; }
    const std::shared_ptr<BoolValue>& prevTrigger() const override { return previous; }
    const std::shared_ptr<BoolValue>& randomTrigger() const override { return random; }
    SlotEasing effectiveEasing() const override { return SlotEasing::linear; }
};

std::optional<SlotSwitchRequest> frame(SlotSwitchEvaluator& evaluator, Controls& controls) {
    testing::waitForRenderWrites();
    std::optional<SlotSwitchRequest> request;
    testing::runFrame([&] { request = evaluator.evaluateTriggers(controls, nullptr); });
    return request;
}

TEST(SlotSwitchEvaluatorTest, RisingEdgesOnlyWithRandomBeforePreviousBeforeNext) {
    Controls controls;
    SlotSwitchEvaluator evaluator;
    controls.next->setIsOn(true);
    controls.random->setIsOn(true);
    EXPECT_EQ(frame(evaluator, controls), SlotSwitchRequest::random());
    EXPECT_TRUE(evaluator.lastNextState) << "every trigger's state is kept, whichever wins";

    for (int held = 0; held < 10; ++held) EXPECT_EQ(frame(evaluator, controls), std::nullopt) << "held high";
    controls.next->setIsOn(false);
    EXPECT_EQ(frame(evaluator, controls), std::nullopt) << "a falling edge asks nothing";
    controls.next->setIsOn(true);
    controls.previous->setIsOn(true);
    EXPECT_EQ(frame(evaluator, controls), SlotSwitchRequest::previous());
    controls.next->setIsOn(false);
    frame(evaluator, controls);
    controls.next->setIsOn(true);
    EXPECT_EQ(frame(evaluator, controls), SlotSwitchRequest::next());
    testing::settle();
}

TEST(SlotSwitchEvaluatorTest, AnUnmappedSelectInputResetsTheBand) {
    SlotSwitchEvaluator evaluator;
    evaluator.lastSelectBand = 2;
    auto select = FloatValue::create(0.6f);
    std::optional<int64_t> request;
    testing::runFrame([&] { request = evaluator.evaluateSelectBand(3, *select, nullptr); });
    EXPECT_EQ(request, std::nullopt);
    EXPECT_EQ(evaluator.lastSelectBand, -1);
    testing::settle();
}

}  // namespace
}  // namespace quillora
