#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/parameters/ArtNetColorBinding.h"
#include "model/parameters/ParameterSource.h"
#include "platform/coding/CodingFwd.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class MappingModulatorReaders;
class Project;
class Track;

// The mapping of one parameter value to one control source: a plain record, compared field by
// field. The attenuator fields are legacy and only carried along.
struct ParameterSourceData {
    // The fields a frame reads come first, the texts last.
    UUID id = UUID::random();
    ParameterSource source = ParameterSource::fader;
    bool displayValue = false;
    bool mappingEnabled = true;
    bool attenuatorEnabled = false;
    std::optional<ParameterSource> attenuatorSource;
    int64_t channel = 0;
    int64_t attenuatorChannel = 0;
    std::optional<std::string> oscAddress;
    std::optional<UUID> timelineLaneId;
    std::optional<ArtNetColorBinding> artnetColor;
    std::string name;
    std::string channelName;

    // A new mapping: fresh id, global1…global8 converted to global macros, default names.
    ParameterSourceData(ParameterSource source, int64_t channel, std::optional<std::string> oscAddress = std::nullopt,
                        std::optional<UUID> timelineLaneId = std::nullopt,
                        std::optional<ArtNetColorBinding> artnetColor = std::nullopt);

    // An osc mapping to the listener extension's channel n.
    static ParameterSourceData dovuChannel(int64_t channel);
    // "/quillora/dovu/value/" followed by the channel in decimal.
    static std::string extensionChannelAddress(int64_t channel);
    bool isDovuChannel() const;
    bool isControlInput() const;

    // Menu title plus " n" and "Channel n" for numbered kinds; the menu title and "" otherwise.
    void applyDefaultNames();

    // The source's value for this frame, normally 0 to 1; never fails. Render thread. The value's
    // own modulators answer through the readers; `fallback` is the value's hand value.
    float resolveFloatValue(Track* track, Project* project, Chain* chain, const UUID& valueId, float time,
                            float fallback, MappingModulatorReaders& readers) const;
    // The same table for a switch: its chain is the track's active chain, its fallback its own
    // output as 1 or 0.
    float resolveBoolValue(Track* track, Project* project, Chain* chain, const UUID& valueId, float time,
                           float fallback, MappingModulatorReaders& readers) const;

    // The same table for a choice, which has no loop reader (its loop kind reads 0).
    float resolveSelectValue(Track* track, Project* project, Chain* chain, const UUID& valueId, float time,
                             float fallback, MappingModulatorReaders& readers) const;

    static float midiSourceValue(const UUID& valueId, Project* project, float fallback);
    // The value's keyboard level: a stepped level for increment and decrement mappings, else
    // the key state as 1 or 0, inverted when the mapping says so.
    static float keyboardSourceValue(const UUID& valueId);
    // The DJ-deck link value a zid channel selects: a mixer value for 64..79, else deck × 16
    // + field.
    static float zidValue(int64_t channel);
    static float globalSequencerSourceValue(int64_t channel, Project* project, float fallback);

    // Tolerant of legacy kinds and missing names; "source" is required.
    static ParameterSourceData decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    friend bool operator==(const ParameterSourceData&, const ParameterSourceData&) = default;

private:
    ParameterSourceData() = default;
    float audioValue(Project* project) const;
};

}  // namespace quillora
