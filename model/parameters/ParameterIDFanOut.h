#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class VideoEffect;

// Which parameter of a copy answers to which parameter of its original: old id to new id,
// parameter by parameter. MIDI and keyboard mappings are kept by parameter id outside the
// values, so a copy carries them over through this record.
struct ParameterIDFanOut {
    struct Entry {
        UUID source;
        UUID target;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::vector<Entry> entries;

    friend bool operator==(const ParameterIDFanOut&, const ParameterIDFanOut&) = default;

    // Pairs the lists position by position, as far as the shorter one goes.
    static ParameterIDFanOut init(const std::vector<UUID>& sources, const std::vector<UUID>& targets);
    // None when the two chains list different numbers of parameters.
    static std::optional<ParameterIDFanOut> betweenChains(const Chain& source, const Chain& target);
    // None when the lists differ in length; a pair of slots whose parameter counts differ is
    // skipped.
    static std::optional<ParameterIDFanOut> betweenEffectLists(
        const std::vector<std::shared_ptr<VideoEffect>>& sources,
        const std::vector<std::shared_ptr<VideoEffect>>& targets);

    // The value stored under each source, now under its target (the same object). The result
    // holds only targets; a later entry for the same target wins.
    template <class Value>
    std::unordered_map<UUID, Value> fanOutValues(const std::unordered_map<UUID, Value>& input) const {
        return fanOut(input, [](const Value& value, const UUID&) { return value; });
    }
    // A new MIDI map for each target carrying its source's settings:
    // Map::copyForParameter(const Map&, const UUID& target) → std::shared_ptr<Map>.
    template <class Map>
    std::unordered_map<UUID, std::shared_ptr<Map>> fanOutMIDIMaps(
        const std::unordered_map<UUID, std::shared_ptr<Map>>& input) const {
        return fanOut(input, [](const std::shared_ptr<Map>& map, const UUID& target) {
            return Map::copyForParameter(*map, target);
        });
    }
    // A new keyboard map for each target with a fresh id, the source's key and mode, and
    // input inversion off: Map::create(const UUID& parameterID, keyMapping, mode).
    template <class Map>
    std::unordered_map<UUID, std::shared_ptr<Map>> fanOutKeyboardMaps(
        const std::unordered_map<UUID, std::shared_ptr<Map>>& input) const {
        return fanOut(input, [](const std::shared_ptr<Map>& map, const UUID& target) {
            return Map::create(target, map->keyMapping(), map->mode());
        });
    }

private:
    template <class Value, class Make>
    std::unordered_map<UUID, Value> fanOut(const std::unordered_map<UUID, Value>& input, Make make) const {
        std::unordered_map<UUID, Value> result;
        for (const Entry& entry : entries) {
            auto found = input.find(entry.source);
            if (found == input.end()) continue;
            result.insert_or_assign(entry.target, make(found->second, entry.target));
        }
        return result;
    }
};

}  // namespace quillora
