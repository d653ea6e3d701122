#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

class FloatValue;
class ManualModSources;
class MinMaxValue;
class Sequencer;
struct ParameterIndexEntry;

// One line of the sequencer panel's list: a sequencer of the project and where it lives.
struct SequencerEntry {
    std::shared_ptr<Sequencer> sequencer;
    std::string title;
    std::optional<std::string> path;
    // The output shaper and the parameter that the sequencer drives, when there is one.
    std::shared_ptr<MinMaxValue> scale;
    std::shared_ptr<FloatValue> promotableParameter;
    // For a global sequencer, its index among the project's global sequencers.
    std::optional<int64_t> globalChannel;

    // Identified by the sequencer object.
    friend bool operator==(const SequencerEntry& a, const SequencerEntry& b) { return a.sequencer == b.sequencer; }

    // The project's global sequencers, in order.
    static std::vector<SequencerEntry> globalSequencerEntries(const ManualModSources& sources);
    // The parameters' own sequencers and those of their combine layers' inputs, walked over the
    // project's parameter index in order; each sequencer once, where it is first found.
    static std::vector<SequencerEntry> sequencerEntries(const std::vector<ParameterIndexEntry>& index);
};

}  // namespace quillora
