#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/chain/AutoPlayDelegate.h"
#include "model/chain/SlotSwitchEvaluator.h"
#include "model/chain/SlotSwitchRequest.h"
#include "model/chain/SlotTransition.h"
#include "model/project/RenderSize.h"
#include "model/sources/TransportPickSequence.h"
#include "model/track/FrameStepClock.h"
#include "model/track/ISFMixer.h"
#include "model/track/TrackColor.h"
#include "model/track/TrackSyphonOutput.h"
#include "model/track/TrackType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class AutoPlayer;
class BoolValue;
class Chain;
class ChainPreset;
class FloatValue;
class ISFFeedback;
class OpaqueStoredForm;
class Project;
class SelectValue;
class TrackMacro;
class TrackMapping;
class TrackMomentaryButton;
class TrackRenderState;
class UndoManager;
class VideoEffect;
struct ParameterSourceData;

// One layer of the project: its chains (one of them live), the track-level pre and post effect
// slots, the mixer and fader, the feedback stage, macros, the output corner pin, the crossfade
// settings of chain switches and the chain-switch triggers.
//
// The interface edits the published members on the main thread; setting one runs its observer
// right after the store. The render thread reads only the render-side copies (cached…,
// _render…), written through the render-side write rule: posted from the main thread, at once
// inside the frame, under the render mutex elsewhere; a posted write whose track is gone writes
// nothing. Two tracks are equal when their ids are.
//
// The laser renderer, the 3-D scene compositor, the resize stage and the timeline link are
// not held yet: their models are not loaded here.
class Track : public ObservableObject, public AutoPlayDelegate, public std::enable_shared_from_this<Track> {
    struct Token {};

public:
    // Which of the project's global macros the track's mappings use, and whether one of its
    // chains is a feedback chain.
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
        // A global macro mapping on channel 0…7 marks global1…global8; the colour source marks
        // global1; anything else (or none) marks nothing.
        void markSource(const std::optional<ParameterSourceData>& source);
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
        // A global sequencer mapping on channel 0…7 marks seq1…seq8.
        void markSource(const std::optional<ParameterSourceData>& source);
        // seq1 … seq8 by index 0 … 7.
        bool& sequencer(size_t index);
        friend bool operator==(const GlobalSequencers&, const GlobalSequencers&) = default;
    };

    // Stored as a keyed container with one key, "idle" or "crossfading", holding {}.
    enum class TransitionState : uint8_t { idle, crossfading };

    // The easing of a chain crossfade; raw value = case name. The n-th curve eases like the n-th
    // slot easing.
    enum class CrossfadeCurve : uint8_t {
        linear,
        easeIn,
        easeOut,
        easeInOut,
        cubicInOut,
        expoInOut,
        logarithmic,
        exponential,
    };
    static std::string_view rawValue(CrossfadeCurve curve);
    static std::optional<CrossfadeCurve> crossfadeCurveFromRawValue(std::string_view rawValue);

    struct MacroParameter {
        std::shared_ptr<FloatValue> parameter;
        std::string label;
    };

    // The designated initialiser with no chains, as a layer.
    static std::shared_ptr<Track> create();
    // The designated initialiser: an effect bus gets blend max with black-out on, any other
    // track the default layer blend mode; the colour is a random pick among green, indigo,
    // violet, brown, gray, pink and cyan.
    static std::shared_ptr<Track> create(std::vector<std::shared_ptr<Chain>> modules, bool isEffectBus,
                                         bool isMasterTrack);
    // The track of a new project and of the track list's add action: one expanded chain
    // "Chain 1", named "New Track", blue, without a type, the default layer blend.
    static std::shared_ptr<Track> createDefault();
    // A track built around one slot: one chain named after the slot, typed as an effect bus or
    // a layer, with a random colour as `create` picks it. The caller names the track.
    static std::shared_ptr<Track> createWithEffect(std::shared_ptr<VideoEffect> slot, bool isEffectBus,
                                                   bool isMasterTrack);
    // A new track of the type (legacy types folded) with the type's name, colour, blend and
    // content; one fresh chain when none are given.
    static std::shared_ptr<Track> createWithType(TrackType type,
                                                 std::optional<std::vector<std::shared_ptr<Chain>>> modules,
                                                 bool isMasterTrack);
    explicit Track(Token);
    ~Track() override;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    friend bool operator==(const Track& a, const Track& b) { return a.id == b.id; }

    // Identity, position and chains.
    UUID id = UUID::random();
    // The index number in the project; not stored.
    Published<int64_t> trackIndex{0, this};
    bool isMasterTrack = false;
    std::weak_ptr<Project> owningProject;

    const std::vector<std::shared_ptr<Chain>>& modules() const { return modules_; }
    // Takes the chains (each learns its track), copies them to the render side and tells the
    // MIDI module ("PingMIDIUpdate").
    void setModules(std::vector<std::shared_ptr<Chain>> modules);
    int activeChainIndex() const { return activeChainIndex_; }
    // Stores the index of the live chain (−1: none), then runs the chain-switch observer:
    // the render side cuts or crossfades to the chain there, and the macros, the inspector
    // and the switch report follow on the main queue.
    void setActiveChainIndex(int index);
    // The index the interface treats as live; follows activeChainIndex on the main queue.
    // Setting it schedules a macro rebuild on the main queue.
    Published<int64_t> activeChainIndexCache{0, this};
    // The chain shown in the inspector; the render side keeps a weak copy.
    Published<std::shared_ptr<Chain>> inspectedChain{nullptr, this};
    std::optional<UUID> lastChainID;
    std::optional<UUID> lastWorldChainID;

    // Track-level effect slots: post effects after the live chain, pre effects before it.
    // Assigning a non-empty list switches its enable value on.
    const std::vector<std::shared_ptr<VideoEffect>>& lockedEffects() const { return lockedEffects_; }
    void setLockedEffects(std::vector<std::shared_ptr<VideoEffect>> effects);
    const std::vector<std::shared_ptr<VideoEffect>>& lockedPreEffects() const { return lockedPreEffects_; }
    void setLockedPreEffects(std::vector<std::shared_ptr<VideoEffect>> effects);
    const std::shared_ptr<BoolValue>& isPostFXEnabled() const { return isPostFXEnabled_; }
    const std::shared_ptr<BoolValue>& isPreFXEnabled() const { return isPreFXEnabled_; }
    std::optional<bool> lastPreFXState;
    std::optional<bool> lastPostFXState;

    // Macros.
    const std::vector<std::shared_ptr<TrackMacro>>& macros() const { return macros_; }
    void setMacros(std::vector<std::shared_ptr<TrackMacro>> macros);
    int64_t enabledMacroCount() const { return enabledMacroCount_; }
    // Clamped to 0…5; macros named "Track Macro n" are appended until the list covers it (none
    // is ever removed).
    void setEnabledMacroCount(int64_t count);
    Published<std::vector<MacroParameter>> macroParameters{{}, this};
    std::optional<int64_t> lastChainMacroCount;
    std::optional<int64_t> lastTrackMacroCount;
    std::optional<bool> lastFeedbackState;
    std::optional<bool> lastFeedbackMapped;

    // Type, name and appearance. Setting the name renames the video publisher; setting the
    // type copies it to the render side.
    Published<std::string> name{"Track", this};
    Published<std::optional<TrackType>> trackType{TrackType::layer, this};
    Published<TrackColor> color{TrackColor::blue, this};
    // 0, 1 or 2 (taken modulo 3): plain, lighter or darker shade.
    Published<int64_t> colorNuance{0, this};

    // Mixing, fader, feedback and output.
    const std::shared_ptr<ISFMixer>& mixer() const { return mixer_; }
    const std::shared_ptr<FloatValue>& fader() const { return fader_; }
    const std::shared_ptr<ISFFeedback>& feedback() const { return feedback_; }
    void setFeedback(std::shared_ptr<ISFFeedback> feedback);
    const std::shared_ptr<TrackMapping>& outputMapping() const { return outputMapping_; }
    void setOutputMapping(std::shared_ptr<TrackMapping> mapping);
    const RenderSize& overrideRenderSize() const { return overrideRenderSize_; }
    void setOverrideRenderSize(RenderSize size);
    bool overrideAspectRatio() const { return overrideAspectRatio_; }
    void setOverrideAspectRatio(bool on);
    bool overrideRendering() const { return overrideRendering_; }
    void setOverrideRendering(bool on);
    bool backgroundRender() const { return backgroundRender_; }
    void setBackgroundRender(bool on);
    bool highPrecisionRendering() const { return highPrecisionRendering_; }
    void setHighPrecisionRendering(bool on);
    bool syphonOutEnabled() const { return syphonOutEnabled_; }
    // Switching off also stops the publisher; switching on leaves starting it to the render side.
    void setSyphonOutEnabled(bool on);
    bool momentaryMode() const { return momentaryMode_; }
    void setMomentaryMode(bool on);
    bool _debugOpaquePassThrough = false;

    // Chain crossfade.
    TransitionState transitionState = TransitionState::idle;
    std::weak_ptr<Chain> previousModule;
    // Render side: the running crossfade and its frame clock.
    SlotTransition chainCrossfadeTransition;
    FrameStepClock chainCrossfadeClock;
    const std::shared_ptr<BoolValue>& crossfadeEnabled() const { return crossfadeEnabled_; }
    // Seconds, used while crossfadeDurationInput is not mapped.
    Published<float> crossfadeDuration{0.5f, this};
    // When mapped, its rendered value v gives v × 4.95 + 0.05 seconds.
    const std::shared_ptr<FloatValue>& crossfadeDurationInput() const { return crossfadeDurationInput_; }
    Published<CrossfadeCurve> crossfadeCurve{CrossfadeCurve::linear, this};
    ISFMixer::BlendMode crossfadeBlendMode() const { return crossfadeBlendMode_; }
    // Selects the mode's entry in crossfadeBlendSelect.
    void setCrossfadeBlendMode(ISFMixer::BlendMode mode);
    // The interface control of crossfadeBlendMode; a change of its selection sets the mode on
    // the next main-queue turn.
    Published<std::shared_ptr<SelectValue>> crossfadeBlendSelect{nullptr, this};
    bool isSyncingBlendSelect = false;
    bool rendered3DTransitionLastFrame = false;

    // Chain-switch controls, triggers and auto-play.
    const std::shared_ptr<BoolValue>& nextTrigger() const { return nextTrigger_; }
    const std::shared_ptr<BoolValue>& prevTrigger() const { return prevTrigger_; }
    const std::shared_ptr<BoolValue>& randomTrigger() const { return randomTrigger_; }
    const std::shared_ptr<BoolValue>& ejectTrigger() const { return ejectTrigger_; }
    const std::shared_ptr<BoolValue>& cueTrigger() const { return cueTrigger_; }
    const std::shared_ptr<BoolValue>& isMuted() const { return isMuted_; }
    const std::shared_ptr<BoolValue>& isSoloed() const { return isSoloed_; }
    const std::shared_ptr<FloatValue>& chainSelect() const { return chainSelect_; }
    bool lastEjectTriggerState = false;
    bool lastCueTriggerState = false;
    TransportPickSequence randomPicks;
    // Advances the live chain by bars of the beat or by pulls of the fader.
    const std::shared_ptr<AutoPlayer>& trackAutoPlay() const { return trackAutoPlay_; }
    bool isRunning = false;
    Published<bool> showChains{false, this};
    Published<bool> showChainPlayControls{false, this};
    Published<bool> showChainSnapshots{false, this};
    Published<bool> excludeFromScenes{false, this};
    Published<bool> sceneStoresBlendMode{false, this};
    const bool sceneStoresChainSnapshot = true;

    // Fader sweep and momentary button state (render side, apart from the button's own
    // published members).
    Published<std::shared_ptr<TrackMomentaryButton>> momentaryButton{nullptr, this};
    bool faderSweepActive = false;
    float faderSweepFrom = 0;
    float faderSweepTo = 0;
    float faderSweepProgress = 0;
    FrameStepClock faderSweepClock;
    bool chainTriggersHeld = false;
    std::optional<int64_t> toggledChainPad;
    // Edge detection of the chain-select input (its last band).
    SlotSwitchEvaluator chainSwitchEvaluator;

    // Main thread: sweeps the fader from its current input value to the target over the
    // crossfade time, from the next frame on; a new sweep replaces a running one.
    void sweepFader(float target);

    // Render side.
    Chain* activeChain() const;
    const std::vector<std::shared_ptr<Chain>>& cachedModules() const { return cachedModules_; }
    int cachedSelectedIndex() const { return cachedSelectedIndex_; }
    const std::vector<std::shared_ptr<VideoEffect>>& cachedLockedEffects() const { return cachedLockedEffects_; }
    const std::vector<std::shared_ptr<VideoEffect>>& cachedLockedPreEffects() const { return cachedLockedPreEffects_; }
    const std::vector<std::shared_ptr<TrackMacro>>& cachedMacros() const { return cachedMacros_; }
    std::optional<TrackType> cachedTrackType() const { return cachedTrackType_; }
    const std::shared_ptr<ISFFeedback>& cachedFeedback() const { return cachedFeedback_; }
    const std::shared_ptr<TrackMapping>& cachedOutputMapping() const { return cachedOutputMapping_; }
    const RenderSize& cachedOverrideSize() const { return cachedOverrideSize_; }
    bool cachedOverrideAspectRatio() const { return cachedOverrideAspectRatio_; }
    bool cachedOverrideRendering() const { return cachedOverrideRendering_; }
    bool cachedBackgroundRender() const { return cachedBackgroundRender_; }
    bool cachedHighPrecisionRendering() const { return cachedHighPrecisionRendering_; }
    bool cachedSyphonOutEnabled() const { return cachedSyphonOutEnabled_; }
    bool cachedMomentaryMode() const { return cachedMomentaryMode_; }
    float cachedMomentaryFaderValue() const { return cachedMomentaryFaderValue_; }
    const std::shared_ptr<TrackMomentaryButton>& cachedMomentaryButton() const { return cachedMomentaryButton_; }
    const std::weak_ptr<Chain>& activeChainCache() const { return activeChainCache_; }
    const std::weak_ptr<Chain>& _renderInspectedChain() const { return renderInspectedChain_; }
    const std::shared_ptr<OpaqueStoredForm>& cachedLaserOscillator() const { return cachedLaserOscillator_; }
    ISFMixer::BlendMode cachedCrossfadeBlendMode() const { return cachedCrossfadeBlendMode_; }
    float cachedCrossfadeDuration() const { return cachedCrossfadeDuration_; }
    CrossfadeCurve cachedCrossfadeCurve() const { return cachedCrossfadeCurve_; }
    const std::shared_ptr<SelectValue>& cachedCrossfadeBlendSelect() const { return cachedCrossfadeBlendSelect_; }
    // Render thread only: what the track render keeps between frames (its GL stages, the
    // crossfade's mixer). Null until the first render.
    std::shared_ptr<TrackRenderState> renderState;
    const TrackSyphonOutput& trackSyphonOutput() const { return trackSyphonOutput_; }
    // The publisher as the render thread drives it (starting, restarting, clearing the flag).
    TrackSyphonOutput& trackSyphonOutput() { return trackSyphonOutput_; }
    std::optional<float> _pendingFaderSweepTo() const { return pendingFaderSweepTo_; }
    std::optional<float> _pendingFaderSweepFrom() const { return pendingFaderSweepFrom_; }

    // Render thread, once per frame: evaluates each chain's trigger and reports the chains
    // whose trigger value changed since the last frame.
    std::vector<Chain*> updateChainTriggers(Project* project);
    // Render thread, once per frame, steps of updateRenderValues.
    // In momentary mode: the button's level at `now` goes to the fader when it changed. With a
    // zero envelope the fader's smoothing is bypassed for the frame: the smoothing to restore
    // after the fader's update is returned.
    std::optional<float> updateMomentaryFader(double now);
    // Starts a requested sweep and advances a running one along the crossfade curve.
    void updateFaderSweep(double now);
    // The cue input: an edge cues or uncues the track on the main queue (never the master).
    void updateCueTrigger(Project* project, double now);
    // The chain-select bands and the chain pads, acting in the button's chain trigger mode;
    // a selection is switched to on the main queue.
    void updateChainPads(Project* project, double now);
    // A rising edge unloads the live chain on the main queue, without an undo step.
    void updateEjectTrigger(Project* project, double now);
    // Toggle mode: turns pad `index` on (moving the toggle) or, when it is the toggled one, off.
    void toggleChainPad(int64_t index);
    // Hold mode: the button is held while the trigger of some chain is held.
    void updateHeldChainPads(const std::vector<std::shared_ptr<Chain>>& chains);

    // Render thread, once per frame: the auto-player's fader check, then, while a time-based
    // mode is in force, its step by the project's continuous time.
    void updateAutoPlay(Project* project);

    // The post-construction wiring shared by every initialiser and the reader: render copies,
    // the publisher's name, the blend-control subscription, the modulation flags, the live
    // chain on the render side, the auto-player's delegate and every chain's track. Writes the
    // copies directly: a caller whose track the render thread may already read holds the
    // render mutex around it.
    void completeSetup();
    // An independent track with fresh identifiers, made through the stored form; none when
    // that fails.
    std::shared_ptr<Track> copy() const;
    // The key of the stored form whose text is exactly `text`, written or not; none otherwise.
    static std::optional<std::string_view> codingKey(std::string_view text);
    // The drag-and-drop and pasteboard form: the stored form as JSON text (plain-text type);
    // the id text is the export-only second form. Throws EncodingError as the writer does.
    std::string transferText() const;
    // A track from dropped or pasted text; none, with a log line, when the text is over the
    // paste cap, nested too deeply or not a readable track.
    static std::shared_ptr<Track> fromTransferText(std::string_view text);
    // The system symbol standing for the track in lists.
    std::string symbolName() const;

    // Types.
    // The track's name is still an automatic one: its type's default name, alone or followed
    // by a space and digits, or "New Track", "Track", "Track" and a number.
    bool hasDefaultName() const;
    // Sets the (folded) type with its blend, black-out, colour, name and content.
    void applyTrackType(TrackType type);

    // Modulation slots.
    // The global macros marked by the mappings of the slots' values; feedback stays false.
    static Mods modUsage(const std::vector<std::shared_ptr<VideoEffect>>& effects);
    static Mods modsForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects) { return modUsage(effects); }
    // The global sequencers marked by the mappings of the slots' values.
    static GlobalSequencers sequencersForEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects);
    // Main thread; derived, never stored.
    const Mods& activeMods() const { return activeMods_; }
    const GlobalSequencers& activeGlobalSequencers() const { return activeGlobalSequencers_; }
    void refreshActiveMods();

    // Load-time migrations of older mappings.
    // Legacy mod mappings of a chain's main list become chain-macro mappings; chain-macro and
    // legacy mod mappings of the track's own slots become track-macro mappings.
    void migrateLegacyMacroMappings();
    // The stored legacy mod values go into the first three chain macros of every chain with
    // enabled macros.
    void migrateLegacyModValues(const std::shared_ptr<FloatValue>& mod1, const std::shared_ptr<FloatValue>& mod2,
                                const std::shared_ptr<FloatValue>& mod3);

    // Chain switching (main thread).
    // The chain at activeChainIndexCache on the main side; none for −1 or an index outside.
    std::shared_ptr<Chain> activeChainOnMain() const;
    // Asks the render side to set up the chain at activeChainIndex: a crossfade from the chain
    // at the previous index when one is given, crossfades are on and the track runs, else a
    // cut. With followCache the interface index follows on the main queue.
    void requestChainTransition(std::optional<int> previousIndex, bool followCache);
    // The render-side set-up, under the render mutex; `index` is activeChainIndex as it was
    // when the transition was requested. Without allowCrossfade it always cuts.
    void applyChainTransition(int index, const std::shared_ptr<Chain>& previous, bool followCache,
                              bool allowCrossfade = true);
    // Whether the inspector moves with a switch away from the chain at the old index.
    bool shouldInspectionFollow(int oldIndex) const;
    void inspectLiveChain();
    void selectPreviousChain();
    void selectNextChain();
    void selectFirstChain();
    // Posts a deterministic pick of another chain; nothing with fewer than two chains.
    void selectRandomChain();
    // Carries out a switch request of the triggers or pads on the main queue.
    void performSlotSwitch(SlotSwitchRequest request);
    // Replaces the chains with a copy of the preset's chain, made live at once, and the locked
    // effects with the preset's; an untyped track takes the preset's type. Nothing when the copy
    // fails.
    void applyChainPreset(const ChainPreset& preset);
    // Loads the chain at the index again as an undo step; registers "Load Chain".
    void reloadChain(int index, UndoManager* undoManager);
    // The crossfade length in seconds (render side): the mapped duration input, else the
    // plain duration, never below 0.01.
    double chainCrossfadeDuration() const;

    // Chain list editing (main thread). With an undo manager each edit registers its inverse
    // step, which holds the track strongly and the undo manager weakly.
    std::shared_ptr<Chain> newChain(bool select, UndoManager* undoManager);
    void addChain(std::shared_ptr<Chain> chain, bool select, UndoManager* undoManager);
    // A deep copy named "<name> (copy)" appended and made live; nothing when the copy fails.
    // With a project, the MIDI mappings of the chain's parameters are carried to the copy's.
    void duplicateChain(const std::shared_ptr<Chain>& chain, UndoManager* undoManager, Project* project = nullptr);
    void removeChain(const std::shared_ptr<Chain>& chain, UndoManager* undoManager);
    // Removes the chain (by id); the live chain stays live at its new index, and when it is the
    // one removed the chain that takes its place (or the new last one) goes live. False when the
    // chain is not in the list.
    bool detachChain(const std::shared_ptr<Chain>& chain, UndoManager* undoManager);
    // Moves the chain at `from` so that it ends at `to`; the live index follows the live chain.
    void moveChain(int from, int to, UndoManager* undoManager);
    void selectChain(int index);
    void unloadChain(UndoManager* undoManager);
    // A chain dropped from another track: appended, made live only when it is the only one.
    void appendDroppedChain(std::shared_ptr<Chain> chain, UndoManager* undoManager);
    // The macro controls the track shows: track macros (with locked effects on), the feedback
    // amount of a feedback chain while unmapped, then the live chain's macros. Skipped when
    // nothing relevant changed since the last rebuild, unless forced.
    void rebuildMacros(bool force);
    // Removes the slot (by id) from every chain, nested ones included, and from the locked
    // lists; false when it was nowhere.
    bool removeEffect(const std::shared_ptr<VideoEffect>& effect);
    void setRunning(bool running);
    // Fresh identifiers for the track, its chains, slots, blend control and every parameter.
    void regenerateIDs();
    // Scene recall: takes over the source track's settings, shared controls and chains.
    void takeContents(Track& source);
    // Releases the GPU resources of every chain; the locked slots stay as they are.
    void tearDown();
    static std::optional<size_t> firstEmptySlotIndex(const std::vector<std::shared_ptr<VideoEffect>>& effects);

    // Undo steps of the chain list.
    void reinsertChain(std::shared_ptr<Chain> chain, int index, int previousLiveIndex, UndoManager* undoManager);
    // Moves the chain at the from offset before the chain at the to offset (offsets before the
    // move; the count moves it to the end).
    void moveChainOffsets(size_t from, size_t to);
    // −1 without chains or for −1, else the index clamped to the list.
    int clampChainIndex(int index) const;

    // 3-D objects of the inspected chain (when it is one of the track's) or else the live
    // chain, on a 3-D track only. Objects are kept as their stored forms for now.
    void insert3DObject(std::shared_ptr<OpaqueStoredForm> object, const std::shared_ptr<OpaqueStoredForm>& anchor,
                        const std::string& undoName, UndoManager* undoManager);
    std::shared_ptr<OpaqueStoredForm> duplicate3DObject(const std::shared_ptr<OpaqueStoredForm>& object,
                                                        UndoManager* undoManager);
    void remove3DObject(const std::shared_ptr<OpaqueStoredForm>& object, UndoManager* undoManager);
    // The level 0…1 at which the chain is seen now: the gated fader, shared out between the
    // two chains of a running crossfade. Render side.
    float chainLevel(const Chain* chain) const;
    // The chain whose scene objects the 3-D edits act on.
    std::shared_ptr<Chain> target3DChain() const;

    // Next chain, wrapping after the last. Main thread.
    void autoPlayNext() override;
    // Back to the first chain, on the main queue.
    void autoPlayReset() override;

    // Stored form. Reading fails with a "Track" type mismatch when "modules" is missing or a
    // key holds something unreadable, except the lenient keys; it runs the load-time
    // migrations and the wiring before returning.
    static std::shared_ptr<Track> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void installObservers();
    void assignDefaults(bool isEffectBus);
    template <class Write>
    void writeRenderSide(Write write);
    void lockedListDidSet(bool post);
    void syncBlendSelectFromMode();
    void subscribeToBlendSelect();
    void activeChainIndexDidSet(int oldIndex);
    void chainSwitchFollowUp(bool changed, bool follow);
    // Replaces the chain list and sets the live index in one render-side write; when the chain
    // at the new index is not the one that was live, the render side cuts from that one to it.
    void replaceModules(std::vector<std::shared_ptr<Chain>> list, int liveIndex);
    void registerRemoveChainUndo(const std::shared_ptr<Chain>& chain, int index, int previousLiveIndex,
                                 UndoManager* undoManager);
    void renameSyphonOutput(const std::string& name);
    void applyTypeContent(TrackType type);
    void ensureFirstChainFeedback();
    void runLoadTimeMigrations(const Decoder& decoder, const std::shared_ptr<FloatValue>& mod1,
                               const std::shared_ptr<FloatValue>& mod2, const std::shared_ptr<FloatValue>& mod3);
    static std::shared_ptr<SelectValue> makeBlendSelect(ISFMixer::BlendMode mode);

    std::vector<std::shared_ptr<Chain>> modules_;
    int activeChainIndex_ = 0;
    std::vector<std::shared_ptr<VideoEffect>> lockedEffects_;
    std::vector<std::shared_ptr<VideoEffect>> lockedPreEffects_;
    std::shared_ptr<BoolValue> isPostFXEnabled_;
    std::shared_ptr<BoolValue> isPreFXEnabled_;
    std::vector<std::shared_ptr<TrackMacro>> macros_;
    int64_t enabledMacroCount_ = 0;
    std::shared_ptr<ISFMixer> mixer_;
    std::shared_ptr<FloatValue> fader_;
    std::shared_ptr<ISFFeedback> feedback_;
    std::shared_ptr<TrackMapping> outputMapping_;
    RenderSize overrideRenderSize_;
    bool overrideAspectRatio_ = false;
    bool overrideRendering_ = false;
    bool backgroundRender_ = false;
    bool highPrecisionRendering_ = false;
    bool syphonOutEnabled_ = false;
    bool momentaryMode_ = false;
    std::shared_ptr<BoolValue> crossfadeEnabled_;
    std::shared_ptr<FloatValue> crossfadeDurationInput_;
    ISFMixer::BlendMode crossfadeBlendMode_ = ISFMixer::BlendMode::mixBO;
    std::shared_ptr<BoolValue> nextTrigger_;
    std::shared_ptr<BoolValue> prevTrigger_;
    std::shared_ptr<BoolValue> randomTrigger_;
    std::shared_ptr<BoolValue> ejectTrigger_;
    std::shared_ptr<BoolValue> cueTrigger_;
    std::shared_ptr<BoolValue> isMuted_;
    std::shared_ptr<BoolValue> isSoloed_;
    std::shared_ptr<FloatValue> chainSelect_;
    std::shared_ptr<AutoPlayer> trackAutoPlay_;
    Mods activeMods_;
    GlobalSequencers activeGlobalSequencers_;
    Subscription blendSelectSink_;
    Subscription activeChainIndexCacheSink_;
    std::vector<Subscription> observers_;
    // False until the wiring has written the render-side copies: until then nothing has been
    // posted, no other thread can reach the track, and render-side writes apply at once.
    bool renderSideShared_ = false;

    // Render side.
    std::vector<std::shared_ptr<Chain>> cachedModules_;
    int cachedSelectedIndex_ = 0;
    std::weak_ptr<Chain> activeChainCache_;
    std::weak_ptr<Chain> renderInspectedChain_;
    std::vector<std::shared_ptr<VideoEffect>> cachedLockedEffects_;
    std::vector<std::shared_ptr<VideoEffect>> cachedLockedPreEffects_;
    std::vector<std::shared_ptr<TrackMacro>> cachedMacros_;
    std::optional<TrackType> cachedTrackType_ = TrackType::layer;
    std::shared_ptr<ISFFeedback> cachedFeedback_;
    std::shared_ptr<TrackMapping> cachedOutputMapping_;
    RenderSize cachedOverrideSize_;
    bool cachedOverrideAspectRatio_ = false;
    bool cachedOverrideRendering_ = false;
    bool cachedBackgroundRender_ = false;
    bool cachedHighPrecisionRendering_ = false;
    bool cachedSyphonOutEnabled_ = false;
    bool cachedMomentaryMode_ = false;
    float cachedMomentaryFaderValue_ = 1.0f;
    std::shared_ptr<TrackMomentaryButton> cachedMomentaryButton_;
    std::shared_ptr<OpaqueStoredForm> cachedLaserOscillator_;
    ISFMixer::BlendMode cachedCrossfadeBlendMode_ = ISFMixer::BlendMode::mixBO;
    float cachedCrossfadeDuration_ = 0.5f;
    CrossfadeCurve cachedCrossfadeCurve_ = CrossfadeCurve::linear;
    std::shared_ptr<SelectValue> cachedCrossfadeBlendSelect_;
    TrackSyphonOutput trackSyphonOutput_;
    std::optional<float> pendingFaderSweepTo_;
    std::optional<float> pendingFaderSweepFrom_;

public:
    // Render thread, once per frame, before any track renders: the momentary button and a
    // fader sweep, the fader, the mixer, the feedback amount, mute and solo, the cue trigger,
    // the list switches and the locked slots of the lists that are on, the crossfade duration
    // input, the chain pads and the eject trigger, then the live chain's parameters and, while
    // a crossfade runs, the previous chain's. `now` is the frame time in seconds.
    void updateRenderValues(Project* project, double now);
};

template <>
struct Coding<Track> {
    static std::string typeName() { return "Track"; }
    static std::shared_ptr<Track> decode(const Decoder& decoder) { return Track::decode(decoder); }
    static void encode(Encoder& encoder, const Track& track) { track.encode(encoder); }
};

template <>
struct Coding<Track::TransitionState> {
    static std::string typeName() { return "TransitionState"; }
    static Track::TransitionState decode(const Decoder& decoder);
    static void encode(Encoder& encoder, Track::TransitionState state);
};

template <>
struct Coding<Track::CrossfadeCurve> {
    static std::string typeName() { return "CrossfadeCurve"; }
    static Track::CrossfadeCurve decode(const Decoder& decoder);
    static void encode(Encoder& encoder, Track::CrossfadeCurve curve);
};

}  // namespace quillora

template <>
struct std::hash<quillora::Track> {
    size_t operator()(const quillora::Track& track) const noexcept { return std::hash<quillora::UUID>()(track.id); }
};
