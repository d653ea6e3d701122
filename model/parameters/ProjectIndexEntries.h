#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/SynthIndexEntries.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ParameterIndexable;
class Project;
struct ProjectParameterIndex;
class Track;

// The project's walk over every indexed parameter, in a fixed order: each track and the master
// track, the master output, the tempo, the global macros' MIDI values, the snapshot history's
// triggers, the scene and timeline triggers, each scene, then the synthesizer, the sound design
// and the 3-D world. A new list on every call. The fields name what the walk reads.
class ProjectIndexEntries {
public:
    struct Scene {
        std::string name;
        std::shared_ptr<BoolValue> trigger;
    };
    struct Fields {
        std::vector<std::shared_ptr<Track>> tracks;
        std::shared_ptr<Track> masterTrack;
        std::shared_ptr<FloatValue> masterOutputValue;
        std::shared_ptr<FloatValue> globalTimeValue;
        // The midiValue of each global macro, in order.
        std::vector<std::shared_ptr<FloatValue>> globalMacroMidiValues;
        // The trigger of each snapshot history slot; null for an empty slot.
        std::vector<std::shared_ptr<BoolValue>> snapshotTriggers;
        std::shared_ptr<BoolValue> sceneNextTrigger, scenePrevTrigger, sceneRandomTrigger;
        std::shared_ptr<FloatValue> sceneSelect;
        std::shared_ptr<BoolValue> ejectAllTrigger;
        std::shared_ptr<BoolValue> timelinePlayTrigger, timelineStopTrigger, timelineRecordTrigger;
        std::vector<Scene> scenes;
        std::optional<SynthIndexEntries::Synth> synth;
        std::shared_ptr<const ParameterIndexable> soundDesign;
        std::shared_ptr<const ParameterIndexable> world3D;
    };

    static std::vector<ParameterIndexEntry> entries(const Fields& project);
    static std::vector<ParameterIndexEntry> entries(const Project& project);
    // What the walk reads of a project as it stands.
    static Fields fieldsOf(const Project& project);

    // The project's index by identifier: ProjectParameterIndex::init of the project.
    static ProjectParameterIndex buildIndex(const Project& project);
    // The timeline lanes that the float and bool mappings of the slots' renderers use: every
    // track's chains (the master track last), main, pre- and post-feedback lists in turn.
    static std::unordered_set<UUID> timelineLaneIdsInUse(const Project& project);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Fields> fixedLayout();
};

}  // namespace quillora
