#include "model/modulation/ForceGenerator.h"

#include <gtest/gtest.h>

#include "model/modulation/ForceStepClock.h"
#include "model/project/Project.h"
#include "model/values/BoolValue.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

constexpr float frame = 1.0f / 60.0f;

// Steps the generator once per level of its trigger.
std::vector<float> run(ForceGenerator& generator, Project& project, const std::vector<bool>& trigger) {
    std::vector<float> positions;
    for (bool on : trigger) {
        testing::runFrame([&] {
            generator.trigger()->setIsOn(on);
            generator.step(nullptr, &project, frame);
        });
        positions.push_back(generator.renderedValue());
    }
    return positions;
}

TEST(ForceGeneratorTest, ARisingEdgeKicksOnceAndTheSpringPullsBack) {
    auto project = Project::create();
    ForceGenerator generator("Force 1");  // stiffness 80, damping 3, mass 1
    std::vector<float> positions = run(generator, *project, {true, true, false});
    // Semi-implicit Euler from rest with a kick of 10: v = 10 + (−3 × 10) / 60 = 9.5, x = 9.5 / 60.
    EXPECT_NEAR(positions[0], 9.5f / 60, 1e-6);
    float v1 = 9.5f + (-3 * 9.5f - 80 * positions[0]) * frame;
    EXPECT_NEAR(positions[1], positions[0] + v1 * frame, 1e-6);  // held on: no second kick
    EXPECT_NEAR(generator.velocity(), v1 + (-3 * v1 - 80 * positions[1]) * frame, 1e-5);
}

TEST(ForceGeneratorTest, KicksAddAndTheWallsStopOrBounce) {
    auto project = Project::create();
    ForceGenerator stiff("Force 1");
    stiff.setImpulseStrength(10);
    std::vector<float> positions = run(stiff, *project, {true, false, true});
    EXPECT_FLOAT_EQ(positions[0], 1);  // clamped at the upper wall, velocity stopped
    EXPECT_LE(stiff.velocity(), 0);

    ForceGenerator bouncing("Force 2");
    bouncing.applyPreset(ForceGeneratorPreset::bounce);
    run(bouncing, *project, {true});
    float before = 0;
    for (int i = 0; i < 400 && bouncing.renderedValue() > 0; ++i) {
        before = bouncing.velocity();
        run(bouncing, *project, {false});
    }
    ASSERT_FLOAT_EQ(bouncing.renderedValue(), 0);
    // Damping 0.5 and gravity −4 act in the frame that hits the floor; then 70 % comes back.
    float impact = before + (-0.5f * before - 4) * frame;
    EXPECT_NEAR(bouncing.velocity(), -impact * 0.7f, 1e-4);
}

TEST(ForceGeneratorTest, PresetsRestWhereSpringAndGravityBalance) {
    auto project = Project::create();
    struct Case {
        ForceGeneratorPreset preset;
        float rest;
    };
    for (const Case& c : {Case{ForceGeneratorPreset::kick, 2.0f / 72}, Case{ForceGeneratorPreset::snare, 0.025f},
                          Case{ForceGeneratorPreset::float_, 0}}) {
        ForceGenerator generator("Force");
        generator.applyPreset(c.preset);
        run(generator, *project, std::vector<bool>(600, false));
        EXPECT_NEAR(generator.renderedValue(), c.rest, 1e-4) << rawValue(c.preset);
    }
}

TEST(ForceGeneratorTest, MassNeverDividesByZero) {
    ForceGenerator generator("Force 1");
    generator.setMass(0);
    EXPECT_FLOAT_EQ(generator.mass(), 0);
    EXPECT_FLOAT_EQ(generator.cachedMass(), 0.01f);
    EXPECT_TRUE(generator.trajectoryNeedsUpdate.get());
    generator.updateTrajectory();
    EXPECT_FALSE(generator.trajectoryNeedsUpdate.get());
    ASSERT_EQ(generator.trajectory->size(), 120u);
    for (float sample : generator.trajectory.get()) EXPECT_TRUE(sample >= 0 && sample <= 1);
}

TEST(ForceGeneratorTest, TrajectoryIsTheResponseToOneHit) {
    ForceGenerator generator("Force 1");
    float position = 0;
    float velocity = 10;
    for (int i = 0; i < 3; ++i) {
        velocity += (-3 * velocity - 80 * position) * frame;
        position = std::clamp(position + velocity * frame, 0.0f, 1.0f);
        EXPECT_NEAR(generator.trajectory.get()[i], position, 1e-6) << i;
    }
}

TEST(ForceGeneratorTest, NothingHappensWithoutAProject) {
    ForceGenerator generator("Force 1");
    testing::runFrame([&] {
        generator.trigger()->setIsOn(true);
        generator.step(nullptr, nullptr, frame);
    });
    EXPECT_FLOAT_EQ(generator.renderedValue(), 0);
    EXPECT_FLOAT_EQ(generator.velocity(), 0);
}

TEST(ForceGeneratorTest, StoredFormIsLenient) {
    auto bare = decodeFromBytes<std::shared_ptr<ForceGenerator>>("{}");
    EXPECT_EQ(bare->name.get(), "Force");
    EXPECT_FLOAT_EQ(bare->stiffness(), 80);
    EXPECT_TRUE(bare->trigger()->isMomentary);
    EXPECT_EQ(bare->trajectory->size(), 120u);
    auto badTrigger = decodeFromBytes<std::shared_ptr<ForceGenerator>>(R"({"mass":0,"trigger":"x"})");
    EXPECT_FLOAT_EQ(badTrigger->cachedMass(), 0.01f);
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<ForceGenerator>>(R"({"damping":"soft"})"), DecodingError);

    ForceGenerator generator("Kick Force");
    generator.applyPreset(ForceGeneratorPreset::wobble);
    nlohmann::json stored = encodeToJSON(generator);
    EXPECT_EQ(stored.size(), 9u);
    auto again = decodeFromJSON<std::shared_ptr<ForceGenerator>>(stored);
    EXPECT_EQ(again->id, generator.id);
    EXPECT_FLOAT_EQ(again->elasticity(), 0.3f);
    EXPECT_EQ(again->trigger()->id(), generator.trigger()->id());
}

TEST(ForceGeneratorTest, StepClockClampsStallsAndStartsAtOneSixtieth) {
    ForceStepClock clock;
    EXPECT_NEAR(clock.advance(10), 1.0 / 60, 1e-12);
    EXPECT_FLOAT_EQ(ForceStepClock::clamped(clock.advance(10.5)), 1.0f / 15);
    EXPECT_FLOAT_EQ(ForceStepClock::clamped(clock.advance(10.501)), 1.0f / 240);
    EXPECT_NEAR(ForceStepClock::clamped(clock.advance(10.511)), 0.01f, 1e-6);
}

}  // namespace
}  // namespace quillora
