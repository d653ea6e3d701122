#include "model/track/TrackMomentaryButton.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/observe/Subscription.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using Mode = TrackMomentaryButton::ChainTriggerMode;

// A button whose attack and release are the given milliseconds of the fast 0…500 ms range.
std::shared_ptr<TrackMomentaryButton> buttonWith(float attackMs, float releaseMs) {
    auto button = TrackMomentaryButton::create();
    button->attack()->setInputValue(attackMs / 500.0f);
    button->release()->setInputValue(releaseMs / 500.0f);
    testing::settle();
    return button;
}

TEST(TrackMomentaryButtonTest, NewButtonHasAZeroEnvelopeOnTheFastRange) {
    auto button = TrackMomentaryButton::create();
    testing::settle();
    EXPECT_TRUE(button->useFastRange());
    EXPECT_EQ(button->chainTriggerMode(), Mode::hold);
    EXPECT_EQ(button->renderChainTriggerMode(), Mode::hold);
    EXPECT_EQ(button->attack()->threadRangeMax(), 500.0f);
    EXPECT_TRUE(button->hasZeroEnvelope(1.0));
    button->setUseFastRange(false);
    testing::settle();
    EXPECT_EQ(button->release()->threadRangeMax(), 10000.0f);
    EXPECT_EQ(button->release()->customRange(), (FloatValueSimple::Range{0.0f, 10000.0f}));
}

TEST(TrackMomentaryButtonTest, FaderRampsWithAttackAndRelease) {
    struct Step {
        double time;
        bool pressed;
        float expected;
    };
    struct Row {
        const char* name;
        float attackMs;
        float releaseMs;
        std::vector<Step> steps;
    };
    const float e1 = std::exp(-1.0f);
    const Row rows[] = {
        {"zero envelope jumps", 0, 0, {{1.0, true, 1}, {1.01, false, 0}}},
        {"first step has no time base", 100, 100, {{1.0, true, 0}}},
        {"one time constant of attack", 100, 100, {{1.0, true, 0}, {1.1, true, 1 - e1}}},
        {"release from the top", 100, 200, {{1.0, true, 0}, {1.5, true, 1 - std::exp(-5.0f)},
                                           {1.7, false, (1 - std::exp(-5.0f)) * e1}}},
        {"a gap of a second holds the level", 100, 100, {{1.0, true, 0}, {2.5, true, 0}}},
        {"zero attack jumps up only", 0, 100, {{1.0, true, 0}, {1.1, true, 1}, {1.2, false, e1}}},
    };
    for (const Row& row : rows) {
        auto button = buttonWith(row.attackMs, row.releaseMs);
        auto track = Track::create();
        for (const Step& step : row.steps) {
            if (step.pressed != button->cachedIsPressed()) {
                button->setPressed(step.pressed, *track);
                testing::settle();
            }
            float level = 0;
            testing::runFrame([&] { level = button->advanceFader(step.time); });
            EXPECT_NEAR(level, step.expected, 1e-4) << row.name << " at " << step.time;
        }
        MainQueue::drain();
        EXPECT_FLOAT_EQ(button->fillLevel.get(), button->smoothedFaderValue) << row.name;
        EXPECT_EQ(button->isActive.get(), button->smoothedFaderValue > 0.05f) << row.name;
    }
}

TEST(TrackMomentaryButtonTest, ActiveFollowsTheRampWithOneNoticePerChange) {
    // Frames of a track in momentary mode: isActive is written by one rule (level above 0.05)
    // and only when it changes, so a ramp never reads inactive halfway nor flips within a frame.
    auto button = buttonWith(100, 100);
    auto track = Track::create();
    track->momentaryButton = button;
    testing::settle();
    std::vector<bool> notices;
    Subscription sink = button->isActive.sink([&](const bool& value) { notices.push_back(value); });
    button->setPressed(true, *track);
    testing::settle();
    struct Step {
        double time;
        bool pressed;
        bool active;
    };
    // Levels 0, 0.39, 0.63, 0.78, 0.86 (the ramp's middle), 0.92 and then the release.
    const Step steps[] = {{1.0, true, false},  {1.05, true, true},  {1.1, true, true},   {1.15, true, true},
                          {1.2, true, true},   {1.25, true, true},  {1.3, false, true},  {1.6, false, false}};
    for (const Step& step : steps) {
        if (step.pressed != button->cachedIsPressed()) {
            button->setPressed(step.pressed, *track);
            testing::settle();
        }
        testing::runFrame([&] { track->updateMomentaryFader(step.time); });
        MainQueue::drain();
        EXPECT_EQ(button->isActive.get(), step.active) << "level " << button->smoothedFaderValue << " at " << step.time;
    }
    EXPECT_EQ(notices, (std::vector<bool>{true, false})) << "one notice when it rises, one when it falls";
}

TEST(TrackMomentaryButtonTest, PressingFromTheMainThreadAndFromAFrame) {
    auto button = TrackMomentaryButton::create();
    auto track = Track::create();
    track->fader()->setManualSmoothing(0.3f);
    {
        testing::HeldFrame frame;
        button->setPressed(true, *track);
        EXPECT_TRUE(button->isPressed.get()) << "set at once on the main thread";
        EXPECT_FALSE(button->cachedIsPressed()) << "the render side waits for the running frame";
    }
    testing::settle();
    EXPECT_TRUE(button->cachedIsPressed());
    EXPECT_FLOAT_EQ(track->fader()->manualSmoothing(), 0.3f) << "the bypass ends with the call";

    testing::runFrame([&] { button->setPressed(false, *track); });
    EXPECT_FALSE(button->cachedIsPressed()) << "inside a frame the render side is written at once";
    EXPECT_TRUE(button->isPressed.get());
    MainQueue::drain();
    EXPECT_FALSE(button->isPressed.get());
    button->publishActive(true);
    MainQueue::drain();
    EXPECT_TRUE(button->isActive.get());
}

TEST(TrackMomentaryButtonTest, StoredFormRoundTripsAndDefaults) {
    auto button = buttonWith(50, 250);
    button->setChainTriggerMode(Mode::toggle);
    button->isActive = true;
    nlohmann::json stored = encodeToJSON(*button);
    EXPECT_FALSE(stored.contains("smoothingActive"));
    EXPECT_EQ(stored["chainTriggerMode"], "toggle");
    stored["smoothingActive"] = true;
    stored["isPressed"] = true;
    auto read = decodeFromJSON<std::shared_ptr<TrackMomentaryButton>>(stored);
    testing::settle();
    EXPECT_EQ(read->chainTriggerMode(), Mode::toggle);
    EXPECT_EQ(read->renderChainTriggerMode(), Mode::toggle);
    EXPECT_TRUE(read->isActive.get());
    EXPECT_TRUE(read->isPressed.get());
    EXPECT_TRUE(read->cachedIsPressed());
    EXPECT_NEAR(read->attackMilliseconds(1.0), 50, 1e-3);
    EXPECT_NEAR(read->releaseMilliseconds(1.0), 250, 1e-3);

    auto empty = decodeFromJSON<std::shared_ptr<TrackMomentaryButton>>(nlohmann::json::object({{"useFastRange", false}}));
    testing::settle();
    EXPECT_FALSE(empty->useFastRange());
    EXPECT_EQ(empty->chainTriggerMode(), Mode::hold);
    EXPECT_EQ(empty->attack()->threadRangeMax(), 10000.0f);

    EXPECT_THROW(decodeFromJSON<std::shared_ptr<TrackMomentaryButton>>(
                     nlohmann::json::object({{"chainTriggerMode", "sometimes"}})),
                 DecodingError);
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<TrackMomentaryButton>>(nlohmann::json::array()), DecodingError);
}

}  // namespace
}  // namespace quillora
