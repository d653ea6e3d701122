#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/modulation/ProjectParameterIndex.h"
#include "model/project/RenderSize.h"
#include "model/sources/ArtNetChannelScale.h"
#include "model/sources/OSCAddressScale.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/projection/ProjectionSurface.h"
#include "model/vision/VisionState.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class AppState;
class AudioAnalysisTable;
class Chain;
class ChainPreset;
class FloatValue;
class GlobalTime;
class ISFMixer;
class KeyboardStateManager;
class ManualModSources;
class MIDIParameterMappings;
class SoundSignalTable;
class TimelineAutomation;
class Track;
class UndoManager;
class UUID;
class VideoEffect;
struct AddTarget;
struct PreviewedEffect;

// The open project document. So far it carries what parameter values read of it during a
// frame (the frame counter, the time base, the timeline, the MIDI assignments and the
// modulation sources) and what texture inputs name: tracks, offscreen chains, the window
// state and the labels of tapped outputs.
class Project : public ObservableObject, public std::enable_shared_from_this<Project> {
    struct Token {};

public:
    // A bare project: no tracks and no master track, as a decode starts from.
    static std::shared_ptr<Project> create();
    // A new document: one default track when asked, and the master track "Master Output" with
    // its one chain "Master Chain".
    static std::shared_ptr<Project> create(bool withDefaultTrack);
    explicit Project(Token);
    ~Project() override;

    // Identity; not stored, so every decode draws a fresh one.
    UUID id = UUID::random();
    friend bool operator==(const Project& a, const Project& b) { return a.id == b.id; }

    // Advanced once per compositor frame on the render thread.
    uint64_t renderFrame = 0;
    // The HDR output switch; setting a different value copies it to cachedHDREnabled through
    // the render-side write rule.
    Published<bool> hdrEnabled{false, this};
    // Render-side copy of the HDR output switch.
    bool cachedHDREnabled = false;

    GlobalTime& time() { return *time_; }
    MIDIParameterMappings& midiManager() { return *midiManager_; }
    // The manager as a MIDI input thread holds it for one event: safe against a swap on the
    // main thread, which may come while events arrive.
    std::shared_ptr<MIDIParameterMappings> midiManagerForInput() const;
    void setMidiManager(std::shared_ptr<MIDIParameterMappings> manager);
    ManualModSources& modSources() { return *modSources_; }
    // The timeline, when one is attached.
    TimelineAutomation* timeline() const { return timeline_.get(); }
    const std::shared_ptr<TimelineAutomation>& timelineReference() const { return timeline_; }
    void setTimeline(std::shared_ptr<TimelineAutomation> timeline);

    // Replaces the modulation sources (a project read from its file). Like the MIDI assignments
    // and the timeline, the container is swapped between frames and at once: the caller waits
    // for a running frame to end.
    void setModSources(std::shared_ptr<ManualModSources> sources);
    // The project's stored form keeps its modulation sources under "mod_sources": a missing key
    // gives a new container, and a value that cannot be read fails the project's reading.
    static std::shared_ptr<ManualModSources> decodeModSources(const KeyedDecodingContainer& container);
    void encodeModSources(KeyedEncodingContainer& container) const;

    // What the timeline's clock step makes of the frame's beat: the beat to use and whether the
    // transport restarted. Without a step the beat passes unchanged.
    struct BeatStep {
        double beat = 0;
        bool restarted = false;
    };
    using TimelineBeatStep = std::function<BeatStep(double beat)>;
    // Installed by the timeline when it attaches; reaches the render side through the write rule.
    void setTimelineBeatStep(TimelineBeatStep step);

    // Render side: the speed factor of the beat advance (1 is normal speed) and the state of
    // the speed scaling (no previous frame while lastRawBeatTime is not a number).
    float renderTempoSpeed = 1;
    double scaledBeatTime = 0;
    double lastRawBeatTime = std::numeric_limits<double>::quiet_NaN();

    // Render thread, once per frame after the tempo and beat are read and before the tracks
    // render: scales the beat when the speed is not 1, passes it through the timeline's clock
    // step (a restart clears the time base's phases), then advances the time base with the
    // scaled tempo and the levels of the first two audio detectors.
    void advanceTimeBase(double rawBeat, float tempo);
    // The beat after the speed scaling: it grows by the raw step × renderTempoSpeed while that
    // step lies strictly between −0.5 and 4 beats, and jumps to the raw beat otherwise.
    double scaleBeat(double rawBeat);
    // Render thread, once per tick before the tracks render: the global macros, then the global
    // LFOs, then the global values, so that every mapping of the frame reads current values.
    void updateGlobalModulations();
    // The same, first evaluating the master output and tempo controls: a mapped master output
    // control sets the level, and the tempo control either scales beat speed (outside clock) or,
    // when mapped, asks for a tempo through requestTempo on the main queue (at most once per
    // 0.5 BPM of change).
    using TempoRequest = std::function<void(double bpm)>;
    void updateGlobalModulations(TempoRequest requestTempo);
    // Main thread, after tracks or mappings change: refreshes each track's usage flags, stores
    // their flag-wise OR in the modulation sources, then announces a change of the project.
    void refreshActiveMods();

    // The layers in mixing order. Every assignment renumbers the tracks, tells the MIDI module
    // and copies the list to the render side; setTracks also rebuilds the parameter index.
    Published<std::vector<std::shared_ptr<Track>>> tracks{{}, this};
    void setTracks(std::vector<std::shared_ptr<Track>> list);
    void tracksDidSet();
    const std::vector<std::shared_ptr<Track>>& cachedTracks() const { return cachedTracks_; }
    // The master output track; copied to the render side like the list.
    Published<std::shared_ptr<Track>> masterTrack{nullptr, this};
    void setMasterTrack(std::shared_ptr<Track> track);
    void masterTrackDidSet();
    const std::shared_ptr<Track>& cachedMasterTrack() const { return cachedMasterTrack_; }
    // A new master track with its empty chain, as a new document gets one.
    static std::shared_ptr<Track> makeMasterTrack();

    // The master output level: the interface sets the published value; a mapped control sets
    // renderMasterOutput in the frame, and the published value follows on the main queue.
    Published<float> masterOutput{1.0f, this};
    std::atomic<float> renderMasterOutput{1.0f};
    std::shared_ptr<FloatValue> masterOutputValue;
    // Tempo in beats per minute, and the same as a mappable control normalised as
    // (bpm − 20) / 280.
    double bpm = 120;
    std::shared_ptr<FloatValue> globalTimeValue;
    // Render side: the last tempo the frame asked the tempo link for (−1: none yet), and whether
    // an outside clock sets the tempo (then the control scales beat speed instead).
    double lastSentGlobalTimeBPM = -1;
    bool isTempoExternallySynced = false;

    // Stored-form bookkeeping.
    bool isDecodingProject = false;
    int64_t contentGeneration = 0;
    static constexpr int64_t currentFormatVersion = 3;
    int64_t formatVersion = currentFormatVersion;
    std::optional<std::string> preMigrationBackup;
    std::optional<std::string> preWorldMigrationBackup;
    bool didMigrateLegacyPointBehaviour = false;
    // Output settings that travel with the project.
    std::optional<RenderSize> projectRenderSize;
    std::optional<std::map<std::string, OSCAddressScale>> oscAddressScales;
    std::optional<std::map<int64_t, ArtNetChannelScale>> artnetChannelScales;
    // Stored parts whose models this build does not hold (save information, managers, world,
    // surface, sound...): kept as read and written back in their places.
    std::map<std::string, OpaqueStoredForm> retainedParts;
    // The vision tracker's settings as last written while the window was open; none until then.
    std::optional<VisionState> visionState;
    // The projection-mapped quads; never none.
    std::shared_ptr<ProjectionSurface> projectionSurface = std::make_shared<ProjectionSurface>();
    // While the shader studio previews in place, autosave ticks do nothing.
    bool isStudioPreviewActive = false;

    // Stored form. Reading fails with "Wrong type for Project" when a required part is unreadable;
    // an unreadable track or embedded chain is left out (with a log line); a document of a newer
    // format than this build writes is refused.
    static std::shared_ptr<Project> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

    // Main thread: empties the project for a new document, or takes over the content of a
    // decoded one. Both count contentGeneration up and post "Project.contentReplaced" first.
    void resetForNewProject();
    void adoptContent(Project& decoded);
    // The chains of the given tracks, in track and chain order.
    static std::vector<std::shared_ptr<Chain>> chainsOfTracks(const std::vector<std::shared_ptr<Track>>& tracks);

    // Main thread, when the project window shows the project: points the window state at it,
    // selects the first track, rebuilds the index, tells the MIDI module and sets the tempo control.
    void attach(std::weak_ptr<AppState> appState);

    // Autosave into "Current Project.zor" in the scratch folder: the timer ticks on the main queue
    // until stopped, replaced or the project resets; a tick snapshots the project and queues the
    // folder write, and does nothing while the shader studio previews in place.
    void startAutosaveTimer(std::filesystem::path scratchFolder, double intervalSeconds = 30);
    void stopAutosaveTimer();
    void autosaveTick();

    // The offscreen chains that effect slots embed as a renderer. Setting the list copies it to
    // the render side through the render-side write rule.
    Published<std::vector<std::shared_ptr<Chain>>> embeddedChains{{}, this};
    // Render side: the embedded chains in the same order, and the one with this id (or none).
    const std::vector<std::shared_ptr<Chain>>& cachedEmbeddedChains() const { return cachedEmbeddedChains_; }
    Chain* cachedEmbeddedChain(const UUID& chainId) const;

    // The state of the project's window, held weakly; none while no window is attached. Main
    // thread; the render side reads its own copy.
    const std::weak_ptr<AppState>& appState() const { return appState_; }
    void setAppState(std::weak_ptr<AppState> appState);

    // Main thread: where a tapped output sits, as "track › chain › effect" (an embedded chain's
    // slot without the track); "Effect (missing)" or "Chain (missing)" when nothing has the id.
    std::string effectOutputLabel(const UUID& effectId) const;
    std::string chainOutputLabel(const UUID& chainId) const;

    // Render side: the effect the window previews inside this chain; none without a project or
    // window state, when nothing is previewed or the preview targets something else.
    static std::shared_ptr<const PreviewedEffect> previewedEffectForChain(const Project* project, const Chain& chain);

    // What mapped values read of the audio analysis (held weakly: the engine owns it) and of
    // the sound design's signals; set before frames run.
    std::weak_ptr<AudioAnalysisTable> audioAnalysis;
    std::shared_ptr<SoundSignalTable> soundSignals;

    // Every indexed parameter by identifier; empty until the first refresh. Main thread.
    ProjectParameterIndex parameterIndex = ProjectParameterIndex::empty();
    // Rebuilds the index from a fresh walk of the project, after edits of its structure.
    void refreshParameterIndex();

    // Track and effect edits, MIDI and keyboard mappings of copies, presets, eject all (main thread).
    // The mixer whose blend the add browser previews; new layers take its settings. Made with
    // the project and never replaced, so the render side reads it as it is.
    std::shared_ptr<ISFMixer> previewMixer;
    // Inserts at the index (the end without one, clamped to the count); the track's colour
    // nuance counts the tracks of its colour. Registers "Add Track".
    void addTrack(std::shared_ptr<Track> track, std::optional<size_t> index, UndoManager* undoManager);
    // Removes the track with that id, clearing its cue; registers "Remove Track", or tears
    // the track down at once without an undo manager. Nothing when it is not in the list.
    void removeTrack(const std::shared_ptr<Track>& track, UndoManager* undoManager);
    // Moves the track at source so that it ends at destination; registers "Move Track".
    void moveTrack(int64_t source, int64_t destination, UndoManager* undoManager);
    // Puts a slot where the target says (a list, a new chain, a new track), takes the preview
    // mixer's blend for a layer and closes the modal pane.
    void addEffect(std::shared_ptr<VideoEffect> effect, const AddTarget& target, bool asLayer,
                   const std::string& displayName);
    // Switches the parameter's mapping source to MIDI, replacing its mapping whole.
    void activateMIDIMapping(const UUID& parameterId);
    // Hands the MIDI controller smoothing to every track fader.
    void applyControllerSmoothing(float amount);
    // Copies of slots, chains and tracks whose parameters answer to the originals' MIDI and
    // keyboard mappings, paired by position; a copy of another shape keeps no mappings.
    std::vector<std::shared_ptr<VideoEffect>> copyEffectsWithMappings(
        const std::vector<std::shared_ptr<VideoEffect>>& effects);
    void copyChainMappings(const Chain& source, const Chain& target);
    std::shared_ptr<VideoEffect> duplicateEffect(const std::shared_ptr<VideoEffect>& effect);
    // Inserts "<name> Copy" after the track (at the end for a track not in the list).
    std::shared_ptr<Track> duplicateTrack(const std::shared_ptr<Track>& track, UndoManager* undoManager);
    // The keyboard mappings; the process-wide manager unless one is set.
    KeyboardStateManager& keyboardManager();
    void setKeyboardManager(std::shared_ptr<KeyboardStateManager> manager);
    // Fresh copies of the preset's chain, locked effects and MIDI maps, placed at the target.
    void addChainPreset(const ChainPreset& preset, const AddTarget& target, bool isEffectBus);
    // Unloads every loaded chain in one undo group "Eject All".
    void ejectAll(UndoManager* undoManager);

private:
    void mirrorRenderCopies();
    // A project under construction or being read writes its render copies directly: no frame
    // can see it yet, and posted writes would race the direct ones.
    static std::shared_ptr<Project> createUnshared();
    bool renderSideShared_ = false;
    void installDefaults();
    void decodeContent(const KeyedDecodingContainer& container);

    std::shared_ptr<GlobalTime> time_;
    std::shared_ptr<MIDIParameterMappings> midiManager_;
    mutable std::mutex midiManagerInputLock_;
    std::shared_ptr<ManualModSources> modSources_;
    std::shared_ptr<TimelineAutomation> timeline_;
    TimelineBeatStep timelineBeatStep_;
    std::vector<std::shared_ptr<Chain>> cachedEmbeddedChains_;
    std::weak_ptr<AppState> appState_;
    std::weak_ptr<AppState> cachedAppState_;
    Subscription embeddedChainsSubscription_;
    Subscription hdrEnabledSubscription_;
    Subscription tracksSubscription_;
    Subscription masterTrackSubscription_;
    std::vector<std::shared_ptr<Track>> cachedTracks_;
    std::shared_ptr<Track> cachedMasterTrack_;
    float lastPostedMasterOutput_ = std::numeric_limits<float>::quiet_NaN();
    std::filesystem::path autosaveScratchFolder_;
    // Counts timer starts and stops, so that a stopped or replaced timer's ticks do nothing.
    std::shared_ptr<std::atomic<uint64_t>> autosaveGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);

    // Track and effect edits.
    std::shared_ptr<KeyboardStateManager> keyboardManager_;
};

}  // namespace quillora

namespace quillora {

template <>
struct Coding<Project> {
    static std::string typeName() { return "Project"; }
    static std::shared_ptr<Project> decode(const Decoder& decoder) { return Project::decode(decoder); }
    static void encode(Encoder& encoder, const Project& project) { project.encode(encoder); }
};

}  // namespace quillora
