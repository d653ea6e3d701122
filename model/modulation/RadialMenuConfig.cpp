#include "model/modulation/RadialMenuConfig.h"

#include <nlohmann/json.hpp>

#include "platform/coding/StoredLists.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/defaults/UserDefaults.h"

namespace quillora {

RadialMenuConfig::RadialMenuConfig(std::vector<RadialMenuSlotContent> initial) : slots(std::move(initial)) {
    slots.resize(slotCount, RadialMenuSlotContent::empty());
}

const RadialMenuConfig& RadialMenuConfig::defaultConfig() {
    static const RadialMenuConfig config = [] {
        auto lfo = [](LFOType type) {
            RadialSlotMapping mapping(ParameterSourceData(ParameterSource::lfo, 0));
            mapping.lfoType = type;
            mapping.lfoMultiplier = TimeMultiplier::x256;
            return RadialMenuSlotContent::mapping(std::move(mapping));
        };
        auto source = [](ParameterSource kind, int64_t channel) {
            return RadialMenuSlotContent::mapping(RadialSlotMapping(ParameterSourceData(kind, channel)));
        };
        return RadialMenuConfig({lfo(LFOType::sine), lfo(LFOType::triangle), source(ParameterSource::audio, 0),
                                 source(ParameterSource::midi, 0), source(ParameterSource::mouse, 1),
                                 RadialMenuSlotContent::action(RadialMenuAction::copyMapping),
                                 RadialMenuSlotContent::action(RadialMenuAction::pasteMapping),
                                 RadialMenuSlotContent::action(RadialMenuAction::clearMapping)});
    }();
    return config;
}

std::vector<RadialMenuSlotContent> RadialMenuConfig::load() { return load(UserDefaults::standard()); }

std::vector<RadialMenuSlotContent> RadialMenuConfig::load(UserDefaults& defaults) {
    std::optional<nlohmann::json> stored = defaults.objectForKey(userDefaultsKey);
    if (!stored) return defaultConfig().slots;
    try {
        // The menus expect eight slots: a stored list of another length is padded or cut.
        if (stored->is_string()) return decodeFromBytes<RadialMenuConfig>(stored->get<std::string>()).slots;
        return decodeFromJSON<RadialMenuConfig>(*stored).slots;
    } catch (const DecodingError&) {
        return defaultConfig().slots;
    }
}

void RadialMenuConfig::save(const std::vector<RadialMenuSlotContent>& slots) { save(slots, UserDefaults::standard()); }

void RadialMenuConfig::save(const std::vector<RadialMenuSlotContent>& slots, UserDefaults& defaults) {
    std::string bytes;
    try {
        nlohmann::json object = nlohmann::json::object();
        object["slots"] = encodeToJSON(slots);
        bytes = dumpJSON(object);
    } catch (const EncodingError&) {
        return;
    }
    defaults.setString(userDefaultsKey, bytes);
}

void RadialMenuConfig::setSlot(const RadialMenuSlotContent& content, int index) {
    setSlot(content, index, UserDefaults::standard());
}

void RadialMenuConfig::setSlot(const RadialMenuSlotContent& content, int index, UserDefaults& defaults) {
    if (index < 0 || index > 7) return;
    std::vector<RadialMenuSlotContent> slots = load(defaults);
    if (static_cast<size_t>(index) >= slots.size()) slots.resize(static_cast<size_t>(index) + 1);
    slots[static_cast<size_t>(index)] = content;
    save(slots, defaults);
}

RadialMenuConfig RadialMenuConfig::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    // Only the slots the menus show are read; an unreadable slot is empty and keeps its place.
    auto slots = container.decode<BoundedStoredList<RadialMenuSlotContent, slotCount>>("slots");
    return RadialMenuConfig(
        fillStandIns(std::move(slots.elements), [](size_t) { return RadialMenuSlotContent::empty(); }));
}

void RadialMenuConfig::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("slots", slots);
}

}  // namespace quillora
