#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/parameters/ParameterSourceData.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ADSREnvelope;
class BoolValue;
class ColorValue;
class FloatValue;
class SelectValue;
class Sequencer;

// One row of the parameter index: a parameter's id, a readable path and closures that read
// and change its value object without the caller knowing the object's kind or owner. Built on
// request on the main thread and never updated. Float entries fill every closure; bool and
// select entries leave the float-only ones empty.
//
// The entry, and every copy of it, holds its value object strongly through `valueObject`; the
// closures the factories make point at that object without owning it, so that a walk over tens
// of thousands of parameters makes no allocation per closure. Call them through an entry.
struct ParameterIndexEntry {
    // Joins the labels of a path: a blank, the rightwards arrow and a blank.
    static constexpr std::string_view separator = " \u2192 ";

    UUID id;
    std::string path;
    std::function<void(ParameterSource)> clearIfSource;
    std::function<std::optional<ParameterSourceData>()> readMap;
    std::function<void(std::optional<ParameterSourceData>)> setMap;
    std::function<float()> readManualValue;
    std::function<void(float)> writeManualValue;
    std::function<bool()> readMappingEnabled;
    std::function<void(const ADSREnvelope&)> stampADSRToSequencer;
    std::function<float()> readSnapshotValue;
    std::function<void(float)> writeSnapshotValue;
    std::function<void()> reassignId;
    std::function<std::shared_ptr<Sequencer>()> readLocalSequencer;
    std::shared_ptr<FloatValue> floatValue;
    // Keeps the value object that the closures act on alive for as long as the entry lives.
    std::shared_ptr<const void> valueObject;

    static ParameterIndexEntry initFloat(std::shared_ptr<FloatValue> value, std::string path);
    static ParameterIndexEntry initBool(std::shared_ptr<BoolValue> value, std::string path);
    static ParameterIndexEntry initSelect(std::shared_ptr<SelectValue> value, std::string path);

    // Float entries prefix → label, pairing values and labels for as long as both lists last.
    static std::vector<ParameterIndexEntry> labelledFloatEntries(const std::vector<std::shared_ptr<FloatValue>>& values,
                                                                 const std::vector<std::string_view>& labels,
                                                                 const std::string& prefix);
    // A colour's h, s and v as float entries prefix + " H", " S" and " V" (no separator); the
    // intensity is not indexed.
    static std::vector<ParameterIndexEntry> hsvIndexEntries(const std::shared_ptr<ColorValue>& color,
                                                            const std::string& prefix);

    // Writes the envelope's shape into the step values of the value's own sequencer, whatever
    // its mapping; a value without a sequencer or steps is left alone.
    static void stampADSR(FloatValue& value, const ADSREnvelope& envelope);
};

// Appends entries to a list being built.
inline void appendEntries(std::vector<ParameterIndexEntry>& list, std::vector<ParameterIndexEntry> more) {
    list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace quillora
