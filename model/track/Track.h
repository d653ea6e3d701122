#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/chain/AutoPlayDelegate.h"
#include "model/track/TrackType.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class AutoPlayer;
class Chain;
class FloatValue;
class Project;
class TrackMacro;
class VideoEffect;

// One layer of the project: its chains, one of them live, and its fader. The interface edits
// the published members on the main thread; the render thread reads the render-side copies.
class Track : public ObservableObject, public AutoPlayDelegate, public std::enable_shared_from_this<Track> {
    struct Token {};

public:
    // Which of the project's global modulation channels the track's mappings use.
    struct Mods {
        bool feedback = false;
        bool global1 = false;
        bool global2 = false;
        bool global3 = false;
        bool global4 = false;
        bool global5 = false;
        bool global6 = false;
        bool global7 = false;
        bool global8 = false;

        // Field-wise OR.
        void formUnion(const Mods& other);
        // global1 … global8 by index 0 … 7.
        bool& global(size_t index);
        friend bool operator==(const Mods&, const Mods&) = default;
    };

    // Which of the eight global sequencers the track's mappings use.
    struct GlobalSequencers {
        bool seq1 = false;
        bool seq2 = false;
        bool seq3 = false;
        bool seq4 = false;
        bool seq5 = false;
        bool seq6 = false;
        bool seq7 = false;
        bool seq8 = false;

        // Field-wise OR.
        void formUnion(const GlobalSequencers& other);
        // seq1 … seq8 by index 0 … 7.
        bool& sequencer(size_t index);
        friend bool operator==(const GlobalSequencers&, const GlobalSequencers&) = default;
    };

    static std::shared_ptr<Track> create();
    explicit Track(Token);
    ~Track() override;

    UUID id = UUID::random();
    std::weak_ptr<Project> owningProject;
    Published<std::string> name{"Track", this};
    // None until the first content gives the track a kind.
    Published<std::optional<TrackType>> trackType{std::nullopt, this};

    const std::vector<std::shared_ptr<Chain>>& modules() const { return modules_; }
    // Takes the chains (each learns its track) and copies them to the render side.
    void setModules(std::vector<std::shared_ptr<Chain>> modules);
    int activeChainIndex() const { return activeChainIndex_; }
    // Stores the index of the live chain (−1: none) and copies it to the render side.
    void setActiveChainIndex(int index);

    // The track's macros; the render side reads cachedMacros.
    const std::vector<std::shared_ptr<TrackMacro>>& macros() const { return macros_; }
    void setMacros(std::vector<std::shared_ptr<TrackMacro>> macros);
    const std::vector<std::shared_ptr<TrackMacro>>& cachedMacros() const { return cachedMacros_; }
    int64_t enabledMacroCount() const { return enabledMacroCount_; }
    // Clamped to 0…5; macros named "Track Macro n" are appended until the list covers it.
    void setEnabledMacroCount(int64_t count);

    // The track's fader, 1.0 when created.
    const std::shared_ptr<FloatValue>& fader() const { return fader_; }
    // Advances the live chain by bars of the beat or by pulls of the fader.
    const std::shared_ptr<AutoPlayer>& trackAutoPlay() const { return trackAutoPlay_; }

    // The track's name is still an automatic one: its type's default name, alone or followed
    // by a space and digits, or "New Track", "Track", "Track" and a number.
    bool hasDefaultName() const;
    // Gives the track a kind.
    void applyTrackType(TrackType type);

    // Render thread: the chain at the render-side active index, or none when out of range.
    Chain* activeChain() const;
    // Render thread, once per frame: evaluates each chain's trigger and reports the chains
    // whose trigger value changed since the last frame.
    std::vector<Chain*> updateChainTriggers(Project* project);
    // Render thread, once per frame: the auto-player's fader check, then, while a time-based
    // mode is in force, its step by the project's continuous time.
    void updateAutoPlay(Project* project);

    // The global channels that mappings of the slots' values use.
    static Mods modsForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects);
    // The first eight global sequencers that mappings of the slots' values use.
    static GlobalSequencers sequencersForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects);

    // Which global macros, feedback and global sequencers the mappings of the track's chains
    // use (main and post-feedback lists; feedback from the chains' switches). Main thread;
    // refreshed by the project's refresh of active modulations, never stored.
    const Mods& activeMods() const { return activeMods_; }
    const GlobalSequencers& activeGlobalSequencers() const { return activeGlobalSequencers_; }
    void refreshActiveMods();

    // Next chain, wrapping after the last. Main thread.
    void autoPlayNext() override;
    // Back to the first chain, on the main queue.
    void autoPlayReset() override;

private:
    std::vector<std::shared_ptr<Chain>> modules_;
    int activeChainIndex_ = 0;
    std::vector<std::shared_ptr<Chain>> cachedModules_;
    int cachedSelectedIndex_ = 0;
    std::shared_ptr<FloatValue> fader_;
    std::shared_ptr<AutoPlayer> trackAutoPlay_;
    std::vector<std::shared_ptr<TrackMacro>> macros_;
    std::vector<std::shared_ptr<TrackMacro>> cachedMacros_;
    int64_t enabledMacroCount_ = 0;
    Mods activeMods_;
    GlobalSequencers activeGlobalSequencers_;
};

}  // namespace quillora
