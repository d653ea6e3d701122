#include "output/diagnostics/RenderProfiler.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillora {
namespace {

class RenderProfilerTest : public ::testing::Test {
protected:
    void TearDown() override {
        RenderProfiler::isActive = false;
        RenderProfiler::isolationArmed = false;
    }
    double now = 10;
    RenderProfiler profiler{[this] { return now; }};
};

TEST_F(RenderProfilerTest, NodesAreFoundAgainAcrossFramesByTheirSubject) {
    auto consumer = std::make_shared<int>(1);
    for (int frame = 0; frame < 3; ++frame) {
        profiler.beginFrame();
        auto token = profiler.beginNode(consumer, std::nullopt, RenderProfileNodeKind::consumer);
        ASSERT_TRUE(token);
        auto section = profiler.beginNode(nullptr, RenderProfileLabel::masterMix, RenderProfileNodeKind::section);
        now += 0.002;
        profiler.endNode(section->node, section->depth, section->isolated, section->start);
        profiler.endNode(token->node, token->depth, token->isolated, token->start);
        profiler.endFrame();
    }
    ASSERT_EQ(profiler.nodes().size(), 2u);
    EXPECT_EQ(profiler.nodes()[1].parent, 0);
    EXPECT_EQ(profiler.nodes()[1].label, RenderProfileLabel::masterMix);
}

TEST_F(RenderProfilerTest, OddFramesMeasureCpuAndEvenFramesIsolateOneVisit) {
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    auto visit = [&](const std::shared_ptr<int>& subject, double seconds) {
        auto token = profiler.beginNode(subject, std::nullopt, RenderProfileNodeKind::consumer);
        now += seconds;
        return std::pair{token, profiler.endNode(token->node, token->depth, token->isolated, token->start)};
    };
    profiler.beginFrame();  // frame 1: odd, measures CPU
    EXPECT_FALSE(profiler.isIsolationFrame());
    EXPECT_EQ(profiler.isolationTarget(), -1);
    visit(a, 0.004);
    visit(b, 0.006);
    profiler.endFrame();
    EXPECT_NEAR(profiler.nodes()[0].cpuMs, 4.0, 1e-9);
    EXPECT_NEAR(profiler.nodes()[1].cpuMs, 6.0, 1e-9);

    profiler.beginFrame();  // frame 2: even, isolates visit 0
    EXPECT_TRUE(profiler.isIsolationFrame());
    EXPECT_EQ(profiler.isolationTarget(), 0);
    EXPECT_TRUE(RenderProfiler::isolationArmed);
    auto [first, ms] = visit(a, 0.010);
    EXPECT_TRUE(first->isolated);
    EXPECT_FALSE(RenderProfiler::isolationArmed);
    visit(b, 0.010);
    profiler.endFrame();
    EXPECT_NEAR(*profiler.nodes()[0].isolatedMs, 10.0, 1e-9);
    EXPECT_FALSE(profiler.nodes()[1].isolatedMs);
    EXPECT_NEAR(profiler.nodes()[0].cpuMs, 4.0, 1e-9);  // isolation frames leave CPU times alone

    profiler.beginFrame();  // frame 3: odd, smoothing 0.1
    visit(a, 0.014);
    profiler.endFrame();
    EXPECT_NEAR(profiler.nodes()[0].cpuMs, 4.0 + (14.0 - 4.0) * 0.1, 1e-9);

    profiler.beginFrame();  // frame 4: even, the cursor moves to visit 1 of the previous frame's count (1)
    EXPECT_EQ(profiler.isolationTarget(), 0);
}

TEST_F(RenderProfilerTest, NoTokenOffTheRenderThread) {
    profiler.beginFrame();
    std::optional<RenderProfiler::Token> token;
    std::thread([&] { token = profiler.beginNode(nullptr, RenderProfileLabel::recording, RenderProfileNodeKind::section); })
        .join();
    EXPECT_FALSE(token);
}

TEST_F(RenderProfilerTest, EndNodeDropsWhateverWasLeftOpenInside) {
    profiler.beginFrame();
    auto outer = profiler.beginNode(nullptr, RenderProfileLabel::scene3D, RenderProfileNodeKind::section);
    profiler.beginNode(nullptr, RenderProfileLabel::bloom, RenderProfileNodeKind::gpuPass);  // never closed
    profiler.endNode(outer->node, outer->depth, outer->isolated, outer->start);
    auto next = profiler.beginNode(nullptr, RenderProfileLabel::recording, RenderProfileNodeKind::section);
    EXPECT_EQ(profiler.nodes()[static_cast<size_t>(next->node)].parent, -1);
}

TEST_F(RenderProfilerTest, HandsAFrameOverEveryFifteenthFrame) {
    for (int i = 0; i < 14; ++i) {
        profiler.beginFrame();
        profiler.endFrame();
    }
    EXPECT_FALSE(profiler.takePendingFrame());
    profiler.beginFrame();
    profiler.endFrame();
    auto frame = profiler.takePendingFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frameIndex, 15u);
    EXPECT_FALSE(profiler.takePendingFrame());
}

TEST(RenderProfileLabelTest, TitlesRoundTripAndUnknownTextsGiveNone) {
    EXPECT_EQ(title(RenderProfileLabel::parameters), "Parameters & modulation");
    EXPECT_EQ(title(RenderProfileLabel::otherGPU), "Other GPU work");
    EXPECT_EQ(renderProfileLabelFromTitle("HDR resolve & film grade"), RenderProfileLabel::hdrResolve);
    EXPECT_FALSE(renderProfileLabelFromTitle("bloom"));
    EXPECT_EQ(renderProfileNodeKindFromRaw(7), RenderProfileNodeKind::gpuCommandBuffer);
    EXPECT_FALSE(renderProfileNodeKindFromRaw(8));
}

}  // namespace
}  // namespace quillora
