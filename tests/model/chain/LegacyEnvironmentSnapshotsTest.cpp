#include "model/chain/LegacyEnvironmentSnapshots.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/track/OpaqueStoredForm.h"

namespace quillora {
namespace {

using nlohmann::json;

const char* firstLight = "11111111-1111-4111-8111-111111111111";
const char* secondLight = "22222222-2222-4222-8222-222222222222";

json light(const char* intensityId, json switches = json::object()) {
    json stored = {{"id", UUID::random().uuidString()}, {"intensity", {{"id", intensityId}, {"input_value", 0.2}}}};
    stored.update(switches);
    return stored;
}

std::shared_ptr<OpaqueStoredForm> environmentWith(json stored) { return std::make_shared<OpaqueStoredForm>(stored); }

std::vector<std::string> keys(const std::vector<SnapshotToggle>& toggles) {
    std::vector<std::string> result;
    for (const auto& toggle : toggles) result.push_back(toggle.key);
    return result;
}

const SnapshotToggle& toggleNamed(const std::vector<SnapshotToggle>& toggles, const std::string& key) {
    for (const auto& toggle : toggles)
        if (toggle.key == key) return toggle;
    throw std::runtime_error("no toggle " + key);
}

TEST(LegacyEnvironmentSnapshotsTest, LookSwitchesThenEachLightInOrder) {
    auto environment = environmentWith(
        {{"lights", {light(firstLight), light(secondLight), {{"id", UUID::random().uuidString()}}}}});
    LegacyEnvironmentSnapshots provider(environment);
    std::string a = UUID::fromString(firstLight)->uuidString();
    std::string b = UUID::fromString(secondLight)->uuidString();
    // The light stored without an intensity id has no lasting key and offers nothing.
    EXPECT_EQ(keys(provider.snapshotToggles()),
              (std::vector<std::string>{"env.glow", "env.ao", "env.fog", "env.dof", "env.godRays", "env.film",
                                        "env.floor", "env.backdrop", "env.pcShadow", a + ".enabled", a + ".spotlight",
                                        a + ".bulb", b + ".enabled", b + ".spotlight", b + ".bulb"}));
}

TEST(LegacyEnvironmentSnapshotsTest, SwitchesReadAsTheEnvironmentDoesAndWriteTheStoredForm) {
    auto environment =
        environmentWith({{"fog_enabled", true},
                         {"ao_enabled", "yes"},
                         {"lights", {light(firstLight, {{"show_bulb", true}})}}});
    LegacyEnvironmentSnapshots provider(environment);
    auto toggles = provider.snapshotToggles();
    std::string prefix = UUID::fromString(firstLight)->uuidString();
    struct Row {
        std::string key;
        bool expected;
    };
    // Missing or unreadable switches are off, but point-cloud shadows and lights are on.
    const Row rows[] = {{"env.glow", false},         {"env.ao", false},
                        {"env.fog", true},           {"env.pcShadow", true},
                        {prefix + ".enabled", true}, {prefix + ".spotlight", false},
                        {prefix + ".bulb", true}};
    for (const Row& row : rows) EXPECT_EQ(toggleNamed(toggles, row.key).read(), row.expected) << row.key;

    toggleNamed(toggles, "env.glow").write(true);
    toggleNamed(toggles, "env.pcShadow").write(false);
    toggleNamed(toggles, prefix + ".spotlight").write(true);
    EXPECT_EQ(environment->json()["glow_enabled"], true);
    EXPECT_EQ(environment->json()["pc_shadow_enabled"], false);
    EXPECT_EQ(environment->json()["lights"][0]["is_spotlight"], true);
    EXPECT_TRUE(toggleNamed(toggles, prefix + ".spotlight").read());
}

TEST(LegacyEnvironmentSnapshotsTest, GodRayQualityIsASelectionOfThree) {
    auto environment = environmentWith(json::object());
    LegacyEnvironmentSnapshots provider(environment);
    auto choices = provider.snapshotChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].key, "env.godRayQuality");
    EXPECT_EQ(choices[0].read(), "1") << "missing reads as Medium";
    for (const char* ignored : {"3", "-1", " 2", "1.0", ""}) {
        choices[0].write(ignored);
        EXPECT_FALSE(environment->json().contains("god_ray_quality")) << ignored;
    }
    choices[0].write("2");
    EXPECT_EQ(environment->json()["god_ray_quality"], 2);
    EXPECT_EQ(choices[0].read(), "2");
    EXPECT_EQ(LegacyEnvironmentSnapshots(environmentWith({{"god_ray_quality", 7}})).snapshotChoices()[0].read(), "2");
}

TEST(LegacyEnvironmentSnapshotsTest, RecordsOutlivingTheEnvironmentDoNothing) {
    auto environment = environmentWith({{"lights", {light(firstLight)}}});
    LegacyEnvironmentSnapshots provider(environment);
    auto toggles = provider.snapshotToggles();
    auto choices = provider.snapshotChoices();
    environment.reset();
    for (const auto& toggle : toggles) {
        EXPECT_FALSE(toggle.read()) << toggle.key;
        toggle.write(true);
    }
    EXPECT_EQ(choices[0].read(), std::nullopt);
    choices[0].write("0");
    EXPECT_TRUE(provider.snapshotToggles().empty());
    EXPECT_TRUE(provider.snapshotChoices().empty());
}

}  // namespace
}  // namespace quillora
