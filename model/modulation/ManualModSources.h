#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/track/Track.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class ForceGenerator;
class GlobalADSR;
class GlobalLFO;
class GlobalSequencer;
class GlobalValue;
class ModMacro;
class Project;
class UserDefaults;

// The project's own modulation sources: global macros, global sequencers, force generators,
// global values ("signals"), global LFOs and global ADSRs. Mappings reach an entry by its
// position in its list. The interface edits the lists on the main thread; each assignment
// replaces the matching render-side copy whole through the render-side write rule, and the
// render thread reads only those copies.
class ManualModSources : public ObservableObject, public std::enable_shared_from_this<ManualModSources> {
public:
    static constexpr size_t maximumGlobalLFOs = 8;
    static constexpr size_t maximumGlobalSequencers = 8;
    static constexpr size_t maximumGlobalValues = 8;
    static constexpr size_t maximumGlobalADSRs = 8;
    static constexpr size_t maximumForceGenerators = 16;

    // Eight macros "Global 1" … "Global 8" at 0; every other list empty.
    ManualModSources();
    ~ManualModSources() override;

    const std::vector<std::shared_ptr<ModMacro>>& globals() const { return globals_; }
    void setGlobals(std::vector<std::shared_ptr<ModMacro>> list);
    const std::vector<std::shared_ptr<GlobalSequencer>>& globalSequencers() const { return globalSequencers_; }
    void setGlobalSequencers(std::vector<std::shared_ptr<GlobalSequencer>> list);
    const std::vector<std::shared_ptr<ForceGenerator>>& forceGenerators() const { return forceGenerators_; }
    void setForceGenerators(std::vector<std::shared_ptr<ForceGenerator>> list);
    const std::vector<std::shared_ptr<GlobalValue>>& globalValues() const { return globalValues_; }
    void setGlobalValues(std::vector<std::shared_ptr<GlobalValue>> list);
    const std::vector<std::shared_ptr<GlobalLFO>>& globalLFOs() const { return globalLFOs_; }
    void setGlobalLFOs(std::vector<std::shared_ptr<GlobalLFO>> list);
    const std::vector<std::shared_ptr<GlobalADSR>>& globalADSRs() const { return globalADSRs_; }
    void setGlobalADSRs(std::vector<std::shared_ptr<GlobalADSR>> list);

    // Which of the first eight global macros (and the feedback source) and which global
    // sequencers some track's mappings use; written only by the project's refresh of active
    // modulations, never stored.
    const Track::Mods& hasMods() const { return hasMods_; }
    void setHasMods(Track::Mods mods);
    const Track::GlobalSequencers& hasGlobalSequencers() const { return hasGlobalSequencers_; }
    void setHasGlobalSequencers(Track::GlobalSequencers sequencers);

    // Render-side copies: the same entry objects, replaced whole.
    std::vector<std::shared_ptr<ModMacro>> cachedGlobals;
    std::vector<std::shared_ptr<GlobalSequencer>> cachedGlobalSequencers;
    std::vector<std::shared_ptr<ForceGenerator>> cachedForceGenerators;
    std::vector<std::shared_ptr<GlobalValue>> cachedGlobalValues;
    std::vector<std::shared_ptr<GlobalLFO>> cachedGlobalLFOs;
    std::vector<std::shared_ptr<GlobalADSR>> cachedGlobalADSRs;

    // Each returns the new entry named after the new count, or none when the list is full.
    std::shared_ptr<GlobalLFO> addGlobalLFO();
    std::shared_ptr<GlobalSequencer> addGlobalSequencer();
    std::shared_ptr<GlobalValue> addGlobalValue();
    std::shared_ptr<GlobalADSR> addGlobalADSR();
    std::shared_ptr<ForceGenerator> addForceGenerator();
    // A generator triggered by an audio band: "Kick Force" and "Snare Force" for bands 0 and 1
    // with their presets; a negative band gives a plain generator without a mapping.
    std::shared_ptr<ForceGenerator> addAudioBandForceGenerator(int64_t band);

    // Drop every entry with the id; the list is reassigned even when nothing matched.
    void removeGlobalLFO(const UUID& id);
    void removeGlobalSequencer(const UUID& id);
    void removeGlobalValue(const UUID& id);
    void removeForceGenerator(const UUID& id);

    // A copy through the stored form, with a new id and " Copy" after the name, right after
    // the original; nothing when the list is full or the copy fails.
    void duplicateGlobalLFO(const UUID& id);
    void duplicateGlobalSequencer(const UUID& id);
    void duplicateGlobalValue(const UUID& id);
    void duplicateForceGenerator(const UUID& id);

    // The remembered global sequencer channel when it exists, else 0 (making the first global
    // sequencer when there is none).
    int64_t resolveGlobalSequencerChannel();
    int64_t resolveGlobalSequencerChannel(UserDefaults& defaults);

    // Render thread, before the tracks render: the macros, then the global LFOs, then the
    // global values, each from the render-side copies in list order.
    void updateGlobalModulations(Project* project);

    // Older files kept the macros under "global1" … "global8" and one more under "color".
    static std::shared_ptr<ManualModSources> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    struct Empty {};
    explicit ManualModSources(Empty);

    template <class Entry>
    void publish(std::vector<std::shared_ptr<Entry>> list,
                 std::vector<std::shared_ptr<Entry>> ManualModSources::*cache);

    std::vector<std::shared_ptr<ModMacro>> globals_;
    std::vector<std::shared_ptr<GlobalSequencer>> globalSequencers_;
    std::vector<std::shared_ptr<ForceGenerator>> forceGenerators_;
    std::vector<std::shared_ptr<GlobalValue>> globalValues_;
    std::vector<std::shared_ptr<GlobalLFO>> globalLFOs_;
    std::vector<std::shared_ptr<GlobalADSR>> globalADSRs_;
    Track::Mods hasMods_;
    Track::GlobalSequencers hasGlobalSequencers_;
};

template <>
struct Coding<ManualModSources> {
    static std::string typeName() { return "ManualModSources"; }
    static std::shared_ptr<ManualModSources> decode(const Decoder& decoder) { return ManualModSources::decode(decoder); }
    static void encode(Encoder& encoder, const ManualModSources& sources) { sources.encode(encoder); }
};

}  // namespace quillora
