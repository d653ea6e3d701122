#include "output/diagnostics/AutoFrameRateGovernor.h"

#include <gtest/gtest.h>

#include "model/project/RenderSettings.h"
#include "tests/support/LogCapture.h"

namespace quillora {
namespace {

class AutoFrameRateGovernorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettings::setCurrentFPS(RenderSettings::FPS::sixty);
        RenderSettings::setAutoFrameRateEnabled(true);
    }
    void TearDown() override {
        RenderSettings::setCurrentFPS(RenderSettings::FPS::thirty);
        RenderSettings::setAutoFrameRateEnabled(true);
    }

    // Ticks at `fps` until the governor gives an interval or `maxSeconds` pass.
    std::optional<double> run(double fps, double maxSeconds) {
        double end = now + maxSeconds;
        while (now < end) {
            now += 1.0 / fps;
            if (auto interval = governor.tick(now)) return interval;
        }
        return std::nullopt;
    }

    AutoFrameRateGovernor governor;
    double now = 1000;
};

TEST_F(AutoFrameRateGovernorTest, LadderHalvesDownToTwentyFour) {
    struct Case {
        RenderSettings::FPS fps;
        std::vector<double> ladder;
    };
    const Case cases[] = {{RenderSettings::FPS::hundredTwenty, {120, 60, 30}},
                          {RenderSettings::FPS::sixty, {60, 30}},
                          {RenderSettings::FPS::fifty, {50, 25}},
                          {RenderSettings::FPS::thirty, {30}},
                          {RenderSettings::FPS::twentyfive, {25}},
                          {RenderSettings::FPS::twentyfour, {24}}};
    for (const auto& c : cases) {
        RenderSettings::setCurrentFPS(c.fps);
        EXPECT_FALSE(governor.tick(now));
        EXPECT_EQ(governor.ladder, c.ladder);
        EXPECT_EQ(AutoFrameRateGovernor::effectiveFPS.load(), RenderSettings::framesPerSecond(c.fps));
    }
}

TEST_F(AutoFrameRateGovernorTest, TwoSlowWindowsDropOneRung) {
    testing::LogCapture capture;
    governor.tick(now);  // builds the ladder
    double start = now;
    auto interval = run(44, 10.0);
    ASSERT_TRUE(interval);
    EXPECT_DOUBLE_EQ(*interval, 1.0 / 30);
    EXPECT_NEAR(now - start, 4.0, 0.05);  // the first slow window changed nothing
    EXPECT_EQ(governor.step, 1);
    EXPECT_EQ(AutoFrameRateGovernor::effectiveFPS.load(), 30);
    EXPECT_DOUBLE_EQ(governor.nextProbe, now + 30);
    EXPECT_EQ(capture.linesStartingWith("[AUTOFPS-DEBUG-DOWN]"),
              std::vector<std::string>{"[AUTOFPS-DEBUG-DOWN] 60 fps delivered 44; dropping to 30"});
}

TEST_F(AutoFrameRateGovernorTest, DeliveredRateCountsTicksMinusOneOverTheWindow) {
    struct Case {
        int ticks;        // after the opening tick, the last one exactly 2.0 s later
        int slowWindows;  // threshold at 60 fps is 48
    };
    for (const Case c : {Case{100, 0}, Case{95, 1}}) {
        AutoFrameRateGovernor g;
        g.tick(now);
        for (int i = 1; i < c.ticks; ++i) g.tick(now + i * (1.9 / c.ticks));
        g.tick(now + 2.0);
        EXPECT_EQ(g.slowWindows, c.slowWindows) << c.ticks;
        EXPECT_DOUBLE_EQ(g.windowStart, now + 2.0);
    }
}

TEST_F(AutoFrameRateGovernorTest, FailedProbesBackOffUpToFourMinutes) {
    testing::LogCapture capture;
    governor.tick(now);
    ASSERT_TRUE(run(40, 10.0));  // drop to 30
    double dropTime = now;

    std::vector<double> delays;
    for (int attempt = 0; attempt < 4; ++attempt) {
        ASSERT_TRUE(run(30, 300.0));  // good windows at 30 until the probe starts
        ASSERT_TRUE(governor.probeFrom);
        if (attempt == 0) {
            EXPECT_GE(now, dropTime + 30);
        }
        EXPECT_EQ(governor.step, 0);
        ASSERT_TRUE(run(40.5, 3.0));  // the probe at 60 is slow: back to 30
        EXPECT_EQ(governor.step, 1);
        delays.push_back(governor.probeDelay);
    }
    EXPECT_EQ(delays, (std::vector<double>{60, 120, 240, 240}));
    EXPECT_EQ(capture.linesStartingWith("[AUTOFPS-DEBUG-PROBE] trying 60 fps").size(), 4u);
    auto fails = capture.linesStartingWith("[AUTOFPS-DEBUG-PROBE-FAIL]");
    ASSERT_EQ(fails.size(), 4u);
    EXPECT_EQ(fails[0], "[AUTOFPS-DEBUG-PROBE-FAIL] 60 fps delivered 40; back to 30, next try in 60 s");

    ASSERT_TRUE(run(30, 300.0));
    EXPECT_FALSE(run(60, 3.0));  // this probe holds
    EXPECT_EQ(governor.step, 0);
    EXPECT_DOUBLE_EQ(governor.probeDelay, 30);
    EXPECT_EQ(capture.linesStartingWith("[AUTOFPS-DEBUG-PROBE-OK] holding 60 fps").size(), 1u);
}

TEST_F(AutoFrameRateGovernorTest, StaleWindowIsRestartedWithoutJudgement) {
    governor.tick(now);
    governor.tick(now + 0.1);
    now += 5.0;  // the loop was paused
    EXPECT_FALSE(governor.tick(now));
    EXPECT_EQ(governor.slowWindows, 0);
    EXPECT_DOUBLE_EQ(governor.windowStart, now);
    EXPECT_EQ(governor.windowFrames, 1);
}

TEST_F(AutoFrameRateGovernorTest, SwitchingOffReturnsToTheChosenRateOnce) {
    testing::LogCapture capture;
    governor.tick(now);
    ASSERT_TRUE(run(40, 10.0));
    ASSERT_EQ(governor.step, 1);
    RenderSettings::setAutoFrameRateEnabled(false);
    auto interval = governor.tick(now += 0.03);
    ASSERT_TRUE(interval);
    EXPECT_DOUBLE_EQ(*interval, 1.0 / 60);
    EXPECT_FALSE(governor.tick(now += 0.03));
    EXPECT_EQ(capture.linesStartingWith("[AUTOFPS-DEBUG-OFF]"),
              std::vector<std::string>{"[AUTOFPS-DEBUG-OFF] back to 60 fps"});
}

TEST_F(AutoFrameRateGovernorTest, SingleRungNeverChangesTheRate) {
    RenderSettings::setCurrentFPS(RenderSettings::FPS::thirty);
    governor.tick(now);
    EXPECT_FALSE(run(10, 20.0));
}

}  // namespace
}  // namespace quillora
