#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/chain/ChainWorldBinding.h"
#include "model/chain/SnapshotFadeSwitch.h"
#include "model/chain/SnapshotHeldSection.h"
#include "model/modulation/SnapshotChoice.h"
#include "model/modulation/SnapshotToggle.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/Track.h"
#include "model/track/TrackType.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora::gpu {
class ImageBuffer;
}

namespace quillora {

class BoolValue;
class ChainMacro;
class ChainStateSnapshotManager;
class SnapshotDiscreteProviding;
struct ParameterIndexEntry;
class LegacyWorldSeed;
class Project;
class UndoManager;
class VideoEffect;
class VisitedChains;
struct ChainFrozenState;

// One ordered stack of effect slots that a track renders: the main list, a pre-feedback and a
// post-feedback list, the feedback switch, macros, snapshots, an optional frozen state, the
// per-chain generators and 3-D objects, and the binding to the project's 3-D world. A chain
// can also sit inside an effect slot, so chains nest. Identity is the id alone.
//
// Published members are read and written on the main thread. Each list, the macros, the
// generators, the 3-D objects and the world binding have a render-side copy written through
// the render-side write rule whenever the published value is set; the render thread reads
// only the copies. Replaced lists are released on the main queue, never on the render thread.
//
// The generators, 3-D objects, legacy 3-D environment and camera and the point-field
// resources are kept as their stored forms until their models are loaded here.
class Chain : public ObservableObject, public std::enable_shared_from_this<Chain> {
    struct Token {};

public:
    using EffectList = std::vector<std::shared_ptr<VideoEffect>>;
    using MacroList = std::vector<std::shared_ptr<ChainMacro>>;
    using ObjectList = std::vector<std::shared_ptr<OpaqueStoredForm>>;
    enum class RenderList : uint8_t { videoEffects, preFeedback, postFeedback };

    // An empty chain named "Chain".
    static std::shared_ptr<Chain> create();
    // The effects as the main list and its render copy at once; named after the first effect,
    // or "FX Bus" without one.
    static std::shared_ptr<Chain> createWithEffects(EffectList effects,
                                                    std::optional<OpaqueStoredForm> pointFields = std::nullopt);
    Chain(Token, EffectList effects, std::string name, std::optional<OpaqueStoredForm> pointFields);
    ~Chain() override;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    UUID id = UUID::random();
    friend bool operator==(const Chain& a, const Chain& b) { return a.id == b.id; }

    std::weak_ptr<Track> parentTrack;
    Published<std::string> name{"Chain", this};
    Published<EffectList> videoEffects{{}, this};
    Published<EffectList> preFeedback{{}, this};
    Published<EffectList> postFeedback{{}, this};
    Published<bool> isFeedback{false, this};
    // Interface state, not stored.
    Published<bool> isLayer{false, this};
    Published<std::vector<ISFRenderWrapper>> sourceList{{}, this};
    Published<bool> isExpanded{false, this};
    Published<bool> isEnabled{true, this};
    Published<bool> isFolded{false, this};
    std::optional<UUID> trackId;
    std::optional<UUID> sourcePresetId;
    // The stored form captured when the project was last loaded or saved.
    std::optional<std::string> savedState;
    Published<MacroList> macros{{}, this};
    Published<int64_t> enabledMacroCount{0, this};
    // Raised by the sidebar after it rearranged the chain's sections; not stored.
    Published<int64_t> sectionLayoutVersion{0, this};
    Published<std::shared_ptr<ChainStateSnapshotManager>> stateSnapshotManager;
    Published<std::shared_ptr<const ChainFrozenState>> frozenState{nullptr, this};
    Published<std::shared_ptr<OpaqueStoredForm>> laserOscillator{nullptr, this};
    Published<std::shared_ptr<OpaqueStoredForm>> geometryGenerator{nullptr, this};
    std::shared_ptr<OpaqueStoredForm> track3DEnvironment;
    Published<ObjectList> scene3DObjects{{}, this};
    std::shared_ptr<OpaqueStoredForm> scene3DCamera;
    Published<std::optional<ChainWorldBinding>> worldBinding{std::nullopt, this};
    // Written back only when it carries something (an embedded fluid, a legacy evaluation count).
    std::optional<OpaqueStoredForm> pointFields;
    Published<std::shared_ptr<OpaqueStoredForm>> pendingPointOperators{nullptr, this};
    bool didMigrateLegacyPointBehaviour = false;
    std::shared_ptr<LegacyWorldSeed> pendingWorldSeed;
    // The chain's momentary trigger button; the track acts on changes of its render value.
    std::shared_ptr<BoolValue> trigger;
    bool lastTriggerState = false;

    bool isRunning() const { return isRunning_; }

    // Render side.
    const EffectList& cachedVideoEffects() const { return cachedVideoEffects_; }
    const EffectList& cachedPreFeedback() const { return cachedPreFeedback_; }
    const EffectList& cachedPostFeedback() const { return cachedPostFeedback_; }
    const MacroList& cachedMacros() const { return cachedMacros_; }
    bool cachedIsFeedback() const { return cachedIsFeedback_; }
    bool cachedIsExpanded() const { return cachedIsExpanded_; }
    bool cachedIsEnabled() const { return cachedIsEnabled_.load(std::memory_order_relaxed); }
    const std::shared_ptr<OpaqueStoredForm>& cachedLaserOscillator() const { return cachedLaserOscillator_; }
    const std::shared_ptr<OpaqueStoredForm>& cachedGeometryGenerator() const { return cachedGeometryGenerator_; }
    const ObjectList& cachedScene3DObjects() const { return cachedScene3DObjects_; }
    const std::optional<ChainWorldBinding>& cachedWorldBinding() const { return cachedWorldBinding_; }
    std::shared_ptr<ChainStateSnapshotManager> renderStateSnapshotManager() const;
    std::shared_ptr<const ChainFrozenState> renderFrozenState() const;
    bool macroMappingsDirty() const { return macroMappingsDirty_; }
    bool cachedHasLiveSource() const { return cachedHasLiveSource_; }
    // The chain's output of the last frame it rendered as the live chain of its track. Render
    // side only: written by the track render right after the chain renders.
    std::shared_ptr<gpu::ImageBuffer> lastRenderedTexture;
    // The render copy of the main list: marks the macro mappings dirty and notes whether a
    // camera, Syphon or NDI input is in it. Render side (inside the frame or the write rule).
    void setCachedVideoEffects(EffectList effects);

    // Writes a list into its render copy: posted from the main thread, at once inside the
    // frame, under the render mutex elsewhere. The replaced list is released on the main queue.
    void performRenderSafeMutation(EffectList value, RenderList target);

    // Render thread, once per frame, before the chain renders: after a change of the main list
    // or the macros, has the macros its parameters are mapped to enabled and named (on the main
    // queue); updates the macros, then every slot of the main list and, for a feedback chain,
    // of the pre- and post-feedback lists (embedded chains through their slot, once per path);
    // then fires the snapshot and bank triggers, steps the auto-player and advances a snapshot
    // fade. A chain already on the visited path does nothing.
    void updateParameters(Track* track, Project* project, const VisitedChains& visited);
    // The same with nothing visited yet: for the chains a track shows, and (without a track)
    // for a chain rendered outside one.
    void updateParameters(Track* track, Project* project);
    void updateParameters(Project* project) { updateParameters(nullptr, project); }

    // What snapshots read and write of the chain beyond its effect slots (main thread).
    std::vector<ParameterIndexEntry> snapshotIndexEntries() const;
    std::vector<std::shared_ptr<const SnapshotDiscreteProviding>> snapshotDiscreteProviders() const;
    std::vector<SnapshotToggle> snapshotToggles() const;
    std::vector<SnapshotChoice> snapshotChoices() const;
    // Given the switch keys a recall turns on: whether a choice applies at the start of a fade.
    std::function<bool(const std::string&)> snapshotChoiceAppliesAtStart(const std::set<std::string>& keysOn) const;
    // The point-operator switches of 3-D objects a snapshot knows but did not store.
    std::vector<SnapshotToggle> unsavedSnapshotToggles(const std::set<std::string>& storedKeys) const;
    std::vector<SnapshotFadeSwitch> snapshotFadeSwitches() const;
    std::vector<SnapshotHeldSection> snapshotHeldSections() const;

    // Lookups.
    // The chain that holds the slot directly: this one, or one nested in its slots.
    std::shared_ptr<Chain> chainContainingEffect(const UUID& effectId);
    // The global channels that the main and post-feedback lists use, and the feedback switch.
    Track::Mods effectUsageFlags() const;
    bool hasContent() const;
    // Gives a geometry or laser track's chain its generator when it has none.
    void ensureGenerator(TrackType trackType);

    // Live inputs of the main list.
    void start();
    void stop();
    void tearDown();
    void releaseShaderScenes();

    // Thumbnails: a burst of list edits asks for one thumbnail after 500 ms.
    void setupThumbnailObservers();
    void requestThumbnail();

    // Fresh identifiers for the chain and everything in it, after a copy.
    void regenerateIDs();
    // Fresh identifiers for every parameter the chain's index lists.
    void reassignParameterIds();

    // Edits (main thread). With an undo manager each registers its undo step first; undo
    // steps hold the chain strongly and mostly call the opposite edit, which registers the redo.
    // Effects are found by id, never by object identity.

    // Registers "Add Effect" and completes on the main queue; `atEnd` appends at the end of the
    // list as it stands when the insertion completes.
    void insertEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd, UndoManager* undoManager);
    void insertPreFeedbackEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd, UndoManager* undoManager);
    void insertPostFeedbackEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd,
                                  UndoManager* undoManager);
    // The main-queue step of insertEffect: gives an untyped parent track a type, inserts at
    // the index (clamped to the list as it is now), resumes the slot and, for a chain that was
    // empty, names the chain and a default-named track and reports the addition.
    void completeEffectInsertion(std::shared_ptr<VideoEffect> slot, size_t index, bool wasEmpty);
    // Removes the slot from the first list that holds it (main, pre-, post-feedback);
    // registers "Remove Effect".
    void removeEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager);
    // Removes those of the slots that are in the main list; registers "Remove N Effect(s)".
    void removeEffects(const EffectList& slots, UndoManager* undoManager);
    // Inserts the slots one after another at the index (the end without one); registers
    // "Add N Effect(s)".
    void pasteEffects(const EffectList& slots, std::optional<int64_t> index, UndoManager* undoManager);
    // Moves the main-list slot at `from` so that it ends at `to`; registers "Move Effect".
    void moveEffect(int64_t from, int64_t to, UndoManager* undoManager);
    // Moves the slot to the target index of the main list; registers "Reorder Effect".
    void reorderEffect(const std::shared_ptr<VideoEffect>& slot, int64_t target, UndoManager* undoManager);
    void removePreFeedbackEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager);
    void removePostFeedbackEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager);
    // Replaces the selected main-list slots by the group slot (built by the caller) at the
    // position of the first of them; registers "Group Effects".
    void groupEffects(const EffectList& selected, std::shared_ptr<VideoEffect> groupSlot, UndoManager* undoManager);
    // Puts the slots back in place of a group slot that holds a chain; registers "Ungroup Effects".
    void ungroupEffect(std::shared_ptr<VideoEffect> groupSlot, EffectList slots, int64_t index,
                       UndoManager* undoManager);
    // The same for a group slot of the main list, with the slots of its own chain.
    void ungroupEffect(const std::shared_ptr<VideoEffect>& groupSlot, UndoManager* undoManager);
    // Whether a chain with that id is nested in any list, at any depth. Asked before a drop,
    // so that no chain ends up inside a chain it contains.
    bool containsChain(const UUID& chainId) const;
    // Takes the other chain's main effects (into the post-feedback list when asked) and its
    // post-feedback effects; adopts its macros when this chain has none and, into an empty
    // main list, its name. Not undoable.
    void mergeChain(const Chain& other, bool intoPostFeedback, std::optional<int64_t> index);
    // Appends the preset's effects (one undoable insertion each) and post-feedback effects,
    // adopts its macros and, for an empty chain, its name; the index after the last effect.
    int64_t appendChainPreset(const Chain& preset, UndoManager* undoManager);
    // Puts a removed slot to rest: drops its texture tap and frees its renderer's GPU
    // resources on the render queue; the slot's last reference goes on the main queue.
    static void releaseRemovedEffect(std::shared_ptr<VideoEffect> slot);

    // Moves a 3-D object to the target index (clamped to the list); registers "Move <name>".
    // False when no object has that id.
    bool moveScene3DObject(const UUID& objectId, int64_t target, UndoManager* undoManager);

    // List primitives: no undo; each writes the published list, whose render copy follows.
    void insertEffectInList(RenderList list, std::shared_ptr<VideoEffect> slot, size_t index);
    void insertEffectInListClamped(RenderList list, std::shared_ptr<VideoEffect> slot, size_t index);
    // Removes every entry with the slot's id.
    void removeEffectFromList(RenderList list, const std::shared_ptr<VideoEffect>& slot);
    // Moves the main-list entry at `from` before the entry at `to` (offsets before the move).
    void moveEffectOffsets(size_t from, size_t to);
    void insertEffects(const EffectList& slots, size_t index);
    // Removes at each index in the order given, largest first.
    void removeEffectsAtIndexes(const std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>>& entries);
    void replaceEffectsWithGroup(const EffectList& selected, const std::shared_ptr<VideoEffect>& groupSlot,
                                 size_t index);
    void replaceGroupWithEffects(const std::shared_ptr<VideoEffect>& groupSlot, const EffectList& slots,
                                 size_t index);

    void foldAllEffects();
    void setEnabled(bool enabled, UndoManager* undoManager);
    // Puts the saved state back in place; false when there is none or it cannot be read.
    bool resetToSavedState(UndoManager* undoManager);
    // Takes over the other chain's content (the same objects); keeps its own identity.
    void applyState(const Chain& source);
    // The first two words of a display name that are not "Effect", "Generator", "Shader",
    // "Filter", "ISF", "Layer" or "The"; the name itself when none is left.
    static std::string shortEffectName(std::string_view text);
    // (index, slot) pairs, highest index first, so that removing one keeps the others' indices.
    static std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>> removalOrder(
        std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>> entries);

    // Stored form. Reading fails with "Wrong type for Chain" for a bad name, id or layer
    // source; other keys fall back to their defaults.
    static std::shared_ptr<Chain> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
    // An encode-and-decode copy with fresh identifiers; none when either step fails.
    std::shared_ptr<Chain> deepCopy() const;
    // Moves the copy's snapshot keys from the original's parameter identifiers to the copy's,
    // walking both chains' index entries side by side; when the walks differ in length nothing
    // is moved and a line says so.
    static void remapSnapshotKeys(const Chain& original, Chain& copy);
    // Rewrites the snapshot keys named in the table (old identifier text to new).
    void applySnapshotKeyRemap(const std::map<std::string, std::string>& table);
    // The drag representation: the stored form as JSON text, and the id as text for export.
    std::optional<std::string> dragRepresentation() const;
    static std::shared_ptr<Chain> fromDragRepresentation(std::string_view text);

    // Macros. Parameters follow a macro through a chainMacro mapping whose channel is the
    // macro's index; at most five macros are enabled.

    // Renumbers the chain-macro channels in use into 0, 1, ... and names each macro after the
    // first parameter mapped to it. Fresh mappings replace the old ones whole.
    void rebuildMacroMappings();
    // Turns mod1, mod2 and mod3 mappings into chain-macro mappings, mods in use in ascending
    // order becoming macros 0, 1, ...
    void migrateLegacyModMappings();
    // After decoding without macros: makes room for the channels in use and names
    // default-named macros after their first parameter.
    void nameMacrosFromMappings();
    // Channel → display names of the parameters mapped to that chain macro, in index order.
    std::map<int64_t, std::vector<std::string>> chainMacroParameterNames() const;
    // Enables enough macros for a parameter mapped to macro `index` (0...4) and names a
    // default-named macro after the parameter.
    void noteMacroAssignment(int64_t index, std::optional<std::string> parameterName);
    // On the main queue after the current turn: sets enabledMacroCount to the count (clamped
    // to 0...5) and appends macros named "Macro <number>" holding 0.5 until there are that
    // many. Never removes or renames one.
    void ensureMacroCount(int64_t count);
    static constexpr int64_t maximumMacroCount = 5;
    // "Macro " and the 1-based number of the macro at that index.
    static std::string defaultMacroName(size_t index);

private:
    const EffectList& publishedList(RenderList list) const;
    void installRenderCopies();
    template <class Write>
    void mirror(Write write);
    void setList(RenderList list, EffectList effects);
    void insertFeedbackEffect(RenderList list, std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd,
                              UndoManager* undoManager);
    void removeFeedbackEffect(RenderList list, const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager);
    void adoptMacros(const Chain& other);
    // Whether taking the slot in would make this chain hold itself (or take in a slot that
    // holds itself); says so in a line when it would.
    bool refusesSlot(const std::shared_ptr<VideoEffect>& slot) const;
    EffectList withoutRefusedSlots(const EffectList& slots) const;
    static bool slotReaches(const VideoEffect& slot, const UUID& chainId, bool cyclesCount);
    static bool listsReach(const Chain& chain, const UUID& chainId, bool cyclesCount);
    // Render thread: when the main list or the macros changed, collects the chain-macro
    // channels of the main list's float parameters and names their macros on the main queue.
    void scanMacroAssignments();
    void restoreEncodedState(const std::string& data, UndoManager* undoManager, int generation);
    void registerRestore(UndoManager* undoManager, std::string beforeState, int generation);
    void reinstallThumbnailObservers();

    EffectList cachedVideoEffects_;
    // The main list as the calling thread may read it: published on the main thread, else the
    // render copy.
    const EffectList& runningList() const;
    EffectList cachedPreFeedback_;
    EffectList cachedPostFeedback_;
    MacroList cachedMacros_;
    bool cachedIsFeedback_ = false;
    bool cachedIsExpanded_ = false;
    std::atomic<bool> cachedIsEnabled_{true};
    std::shared_ptr<OpaqueStoredForm> cachedLaserOscillator_;
    std::shared_ptr<OpaqueStoredForm> cachedGeometryGenerator_;
    ObjectList cachedScene3DObjects_;
    std::optional<ChainWorldBinding> cachedWorldBinding_;
    std::atomic<std::shared_ptr<ChainStateSnapshotManager>> renderStateSnapshotManager_;
    std::atomic<std::shared_ptr<const ChainFrozenState>> renderFrozenState_;
    bool macroMappingsDirty_ = true;
    bool cachedHasLiveSource_ = false;
    bool isRunning_ = false;
    std::vector<Subscription> renderCopySubscriptions_;
    std::vector<Subscription> thumbnailCancellables_;
};

template <>
struct Coding<Chain> {
    static std::string typeName() { return "Chain"; }
    static std::shared_ptr<Chain> decode(const Decoder& decoder) { return Chain::decode(decoder); }
    static void encode(Encoder& encoder, const Chain& chain) { chain.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::Chain> {
    size_t operator()(const quillora::Chain& chain) const noexcept { return std::hash<quillora::UUID>()(chain.id); }
};
