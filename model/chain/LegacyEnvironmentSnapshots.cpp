#include "model/chain/LegacyEnvironmentSnapshots.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/modulation/SnapshotAccessors.h"
#include "model/track/OpaqueStoredForm.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

struct LookSwitch {
    const char* key;
    const char* storedKey;
    bool missing;  // what the environment reads when the stored switch is missing or not a Boolean
};

constexpr LookSwitch lookSwitches[] = {
    {"env.glow", "glow_enabled", false},       {"env.ao", "ao_enabled", false},
    {"env.fog", "fog_enabled", false},         {"env.dof", "dof_enabled", false},
    {"env.godRays", "god_ray_enabled", false}, {"env.film", "film_enabled", false},
    {"env.floor", "floor_enabled", false},     {"env.backdrop", "backdrop_enabled", false},
    {"env.pcShadow", "pc_shadow_enabled", true},
};

struct LightSwitch {
    const char* suffix;
    const char* storedKey;
    bool missing;
};

constexpr LightSwitch lightSwitches[] = {
    {"enabled", "is_enabled", true}, {"spotlight", "is_spotlight", false}, {"bulb", "show_bulb", false}};

constexpr int64_t godRayQualityOptions = 3;  // "Fast", "Medium", "High"

bool storedSwitch(const nlohmann::json& object, const char* key, bool missing) {
    if (!object.is_object()) return missing;
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : missing;
}

// The id of a light's intensity value: the key prefix of its switches.
std::optional<UUID> intensityId(const nlohmann::json& light) {
    if (!light.is_object()) return std::nullopt;
    auto intensity = light.find("intensity");
    if (intensity == light.end() || !intensity->is_object()) return std::nullopt;
    auto id = intensity->find("id");
    if (id == intensity->end() || !id->is_string()) return std::nullopt;
    return UUID::fromString(id->get<std::string>());
}

// The stored light whose intensity has this id, found again at each use: the list may change.
template <class JSON>
JSON* lightWithIntensity(JSON& environment, const UUID& id) {
    if (!environment.is_object()) return nullptr;
    auto lights = environment.find("lights");
    if (lights == environment.end() || !lights->is_array()) return nullptr;
    for (auto& light : *lights)
        if (intensityId(light) == id) return &light;
    return nullptr;
}

SnapshotToggle storedToggle(std::string key, const std::weak_ptr<OpaqueStoredForm>& environment,
                            std::function<bool(const nlohmann::json&)> read,
                            std::function<void(nlohmann::json&, bool)> write) {
    return SnapshotToggle{std::move(key),
                          [environment, read] {
                              auto target = environment.lock();
                              return target ? read(target->json()) : false;
                          },
                          [environment, write](bool on) {
                              // A plain stored switch: stored, nothing announced.
                              if (auto target = environment.lock())
                                  target->edit([&](nlohmann::json& stored) { write(stored, on); });
                          }};
}

}  // namespace

LegacyEnvironmentSnapshots::LegacyEnvironmentSnapshots(std::weak_ptr<OpaqueStoredForm> environment)
    : environment_(std::move(environment)) {}

std::vector<SnapshotToggle> LegacyEnvironmentSnapshots::snapshotToggles() const {
    std::vector<SnapshotToggle> toggles;
    auto environment = environment_.lock();
    if (!environment) return toggles;
    for (const LookSwitch& look : lookSwitches) {
        toggles.push_back(storedToggle(
            look.key, environment_,
            [look](const nlohmann::json& stored) { return storedSwitch(stored, look.storedKey, look.missing); },
            [look](nlohmann::json& stored, bool on) {
                if (stored.is_object()) stored[look.storedKey] = on;
            }));
    }
    const nlohmann::json& stored = environment->json();
    auto lights = stored.find("lights");
    if (lights == stored.end() || !lights->is_array()) return toggles;
    for (const auto& light : *lights) {
        std::optional<UUID> id = intensityId(light);
        if (!id) continue;
        for (const LightSwitch& lightSwitch : lightSwitches) {
            toggles.push_back(storedToggle(
                SnapshotAccessors::prefixedKey(*id, lightSwitch.suffix), environment_,
                [id = *id, lightSwitch](const nlohmann::json& environmentForm) {
                    const nlohmann::json* found = lightWithIntensity(environmentForm, id);
                    return found ? storedSwitch(*found, lightSwitch.storedKey, lightSwitch.missing) : false;
                },
                [id = *id, lightSwitch](nlohmann::json& environmentForm, bool on) {
                    if (auto* found = lightWithIntensity(environmentForm, id)) (*found)[lightSwitch.storedKey] = on;
                }));
        }
    }
    return toggles;
}

std::vector<SnapshotChoice> LegacyEnvironmentSnapshots::snapshotChoices() const {
    std::weak_ptr<OpaqueStoredForm> environment = environment_;
    if (environment.expired()) return {};
    return {SnapshotChoice{
        "env.godRayQuality",
        [environment]() -> std::optional<std::string> {
            auto target = environment.lock();
            if (!target) return std::nullopt;
            // As the environment reads it: missing or unreadable is Medium, others are clamped.
            int64_t index = 1;
            const nlohmann::json& stored = target->json();
            if (stored.is_object())
                if (auto found = stored.find("god_ray_quality"); found != stored.end() && found->is_number_integer())
                    index = std::clamp<int64_t>(found->get<int64_t>(), 0, godRayQualityOptions - 1);
            return std::to_string(index);
        },
        [environment](const std::string& text) {
            auto target = environment.lock();
            if (!target) return;
            std::optional<int64_t> index = SnapshotAccessors::parseInteger(text);
            if (!index || *index < 0 || *index >= godRayQualityOptions) return;
            target->edit([&](nlohmann::json& stored) {
                if (stored.is_object()) stored["god_ray_quality"] = *index;
            });
        }}};
}

}  // namespace quillora
