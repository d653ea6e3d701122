#include "model/values/CombineLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Layer {
    CombineOp op;
    float input;
    bool enabled = true;
};

// A value mapped to the project clock (the base), with the given layers, after one frame.
std::shared_ptr<FloatValue> folded(float base, const std::vector<Layer>& layers) {
    auto project = Project::create();
    project->time().time = base;
    auto value = FloatValue::create(0);
    value->setMap(ParameterSourceData(ParameterSource::time, 0));
    for (const Layer& layer : layers) {
        auto added = value->addCombineLayer(layer.op, FloatValue::create(layer.input));
        if (!layer.enabled) added->setEnabled(false);
    }
    settle();
    runFrame([&] { value->updateForFrame(nullptr, project.get(), nullptr); });
    return value;
}

TEST(CombineLayerTest, FoldTable) {
    struct Case {
        float base;
        std::vector<Layer> layers;
        float expected;
    };
    const std::vector<Case> cases = {
        {0.8f, {{CombineOp::multiply, 0.5f}}, 0.4f},
        {0.8f, {{CombineOp::add, 0.5f}}, 1.0f},
        {0.8f, {{CombineOp::subtract, 0.9f}}, 0.0f},
        {0.8f, {{CombineOp::max, 0.2f}}, 0.8f},
        {0.8f, {{CombineOp::min, 0.2f}}, 0.2f},
        {0.8f, {{CombineOp::add, 0.5f}, {CombineOp::multiply, 0.5f}}, 0.65f},  // 1.3 is not clamped between steps
        {0.4f, {{CombineOp::max, 0.4f}}, 0.4f},
        {0.3f, {{CombineOp::max, nan}}, 0.3f},
        {0.3f, {{CombineOp::min, nan}}, 0.3f},
        {0.3f, {{CombineOp::multiply, nan}}, 0.0f},  // a result that is not a number becomes 0
    };
    for (const Case& c : cases) {
        auto value = folded(c.base, c.layers);
        EXPECT_NEAR(value->combineReadout(), c.expected, 1e-6) << c.base << " " << rawValue(c.layers[0].op);
        EXPECT_FLOAT_EQ(value->combineBaseReadout(), c.base);
    }
}

TEST(CombineLayerTest, WithoutEnabledLayersTheBaseIsNotClamped) {
    auto value = folded(1.5f, {{CombineOp::multiply, 0.5f, false}, {CombineOp::add, 0.5f, false}});
    EXPECT_FLOAT_EQ(value->combineBaseReadout(), 1.5f);
    EXPECT_FLOAT_EQ(value->combineReadout(), 0);  // keeps its previous value
}

TEST(CombineLayerTest, SwitchingALayerTakesEffectAtTheNextFrame) {
    auto project = Project::create();
    project->time().time = 0.8f;
    auto value = FloatValue::create(0);
    value->setMap(ParameterSourceData(ParameterSource::time, 0));
    auto layer = value->addCombineLayer(CombineOp::multiply, FloatValue::create(0.5f));
    settle();
    auto frame = [&] {
        ++project->renderFrame;
        runFrame([&] { value->updateForFrame(nullptr, project.get(), nullptr); });
        return value->combineReadout();
    };
    EXPECT_FLOAT_EQ(frame(), 0.4f);
    layer->setEnabled(false);
    settle();
    project->time().time = 0.6f;
    EXPECT_FLOAT_EQ(frame(), 0.4f);  // no layer in the render list: the readout stays
    EXPECT_FLOAT_EQ(value->combineBaseReadout(), 0.6f);
    layer->setEnabled(true);
    settle();
    EXPECT_FLOAT_EQ(frame(), 0.3f);
    layer->setOp(CombineOp::add);
    settle();
    EXPECT_FLOAT_EQ(frame(), 1.0f);
}

TEST(CombineLayerTest, InputsAreEvaluatedEvenWhileTheMappingIsOff) {
    auto project = Project::create();
    project->time().time = 0.8f;
    auto value = FloatValue::create(0.25f);
    auto off = ParameterSourceData(ParameterSource::time, 0);
    off.mappingEnabled = false;
    value->setMap(off);
    auto input = FloatValue::create(0.5f);
    value->addCombineLayer(CombineOp::multiply, input);
    settle();
    runFrame([&] { value->updateForFrame(nullptr, project.get(), nullptr); });
    EXPECT_FLOAT_EQ(value->combineReadout(), 0.25f);  // the hand value
    EXPECT_EQ(input->renderCache().lastRenderedFrame, 0u);
}

}  // namespace
}  // namespace quillora
