#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/chain/AutoPlayDelegate.h"
#include "model/chain/EffectState.h"
#include "model/chain/SlotBank.h"
#include "model/chain/SlotSwitchRequest.h"
#include "model/chain/SlotTransition.h"
#include "model/modulation/SnapshotChoice.h"
#include "model/modulation/SnapshotToggle.h"
#include "model/sources/TransportPickSequence.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class AutoPlayer;
class BoolValue;
class Chain;
class ChainStateSnapshot;
class FloatValue;
class FloatValueSimple;
class Parameter;
class SlotSwitchEvaluator;
class VideoEffect;

// A chain's bank of 16 snapshot slots with its recall settings, bank triggers and auto-player,
// and the working state of recalls, fades and edit tracking.
//
// Slots are edited, captured and recalled on the main thread; `cachedSlots` is the render-side
// copy, replaced through the render-side write rule. Stepping (triggers, auto-player, the
// slot-bank strip) only reads and posts the recall to the main queue. A timed recall's fade is
// advanced by the chain's per-frame update on the render thread; what must happen at its end
// is posted back to the main queue.
class ChainStateSnapshotManager : public ObservableObject,
                                  public AutoPlayDelegate,
                                  public SlotBank<ChainStateSnapshot>,
                                  public std::enable_shared_from_this<ChainStateSnapshotManager> {
    struct Token {};

public:
    static constexpr size_t slotCount = 16;
    // Empty when null. The same snapshot objects are shared with the render side.
    using Slot = std::shared_ptr<ChainStateSnapshot>;

    enum class FadeEasing : uint8_t { linear, easeInOut, cubicInOut, expoInOut, bounce };
    static constexpr FadeEasing allFadeEasings[] = {FadeEasing::linear, FadeEasing::easeInOut,
                                                    FadeEasing::cubicInOut, FadeEasing::expoInOut,
                                                    FadeEasing::bounce};
    static std::string_view rawValue(FadeEasing easing);
    static std::optional<FadeEasing> fadeEasingFromRawValue(std::string_view rawValue);
    static SlotEasing slotEasing(FadeEasing easing);

    using EffectStates = std::map<std::string, EffectState>;
    using ParameterValues = std::map<std::string, float>;

    // The fade of a timed recall in flight.
    struct FadeState {
        EffectStates from;
        EffectStates to;
        ParameterValues fromParameters;
        ParameterValues toParameters;
        // Indexed parameters that move during the fade, by entry id text.
        std::vector<std::pair<std::string, std::function<void(float)>>> parameterWriters;
        // For each slot stored in `to`: its key there and in `from`, and where each stored
        // parameter sits in the two states by name (the first of two with one name). Built once
        // when the fade begins, so that a frame of the fade looks up and allocates nothing.
        struct SlotFade {
            std::string key;
            std::map<std::string, std::pair<size_t, std::optional<size_t>>> parameters;
        };
        std::map<UUID, SlotFade> slotFades;
        double startTime = 0;
        // Duration and curve; its fraction stays 0.
        SlotTransition transition;
        // Run on the main thread when the fade completes, unless another recall came first.
        std::vector<std::function<void()>> endActions;
        int64_t generation = 0;
    };

    // The switches a snapshot changes, in the chain's order, and their keys.
    struct SwitchChanges {
        std::vector<SnapshotToggle> turnOn;
        std::vector<SnapshotToggle> turnOff;
        std::set<std::string> keysOn;
        std::set<std::string> keysOff;
    };
    using ChoiceChanges = std::vector<std::pair<SnapshotChoice, std::string>>;
    // Edited or not, and the float parameters that differ with their stored values.
    struct Comparison {
        bool edited = false;
        std::vector<std::pair<std::shared_ptr<FloatValue>, float>> marks;
    };

    static std::shared_ptr<ChainStateSnapshotManager> create();
    explicit ChainStateSnapshotManager(Token);
    ~ChainStateSnapshotManager() override;

    const std::vector<Slot>& slots() const { return slots_; }
    // Always 16 entries: a shorter list is padded, a longer one cut.
    void setSlots(std::vector<Slot> slots);
    const std::vector<Slot>& cachedSlots() const { return cachedSlots_; }

    Published<std::optional<int64_t>> activeSnapshotIndex{std::nullopt, this};
    Published<bool> autosaveEnabled{false, this};
    Published<FadeEasing> fadeEasing{FadeEasing::linear, this};
    // The live chain differs from the active snapshot.
    Published<bool> isActiveSnapshotEdited{false, this};
    // The snapshot autosaved within the last moments, for the bank's saved mark.
    Published<std::optional<UUID>> recentlySavedSnapshotID{std::nullopt, this};
    const std::shared_ptr<FloatValueSimple>& fadeDuration() const { return fadeDuration_; }
    const std::shared_ptr<BoolValue>& nextTrigger() const override { return nextTrigger_; }
    const std::shared_ptr<BoolValue>& prevTrigger() const override { return prevTrigger_; }
    const std::shared_ptr<BoolValue>& randomTrigger() const override { return randomTrigger_; }
    const std::shared_ptr<AutoPlayer>& autoPlayer() const override { return autoPlayer_; }
    // Edge detection of the three bank triggers (render thread).
    const std::shared_ptr<SlotSwitchEvaluator>& switchEvaluator() const { return switchEvaluator_; }

    // The chain whose per-frame update last ran with this manager (render side).
    std::atomic<std::weak_ptr<Chain>> autoPlayChain;
    // State of the transport-synchronised random pick (render side).
    TransportPickSequence randomPicks;
    // End of the settle time after a recall or capture, in seconds of the render clock.
    std::atomic<double> settlesAt{0};
    // Float parameters that carry an edit mark since the last recall (main thread).
    std::vector<std::shared_ptr<FloatValue>> markedParameters;
    // Counts recalls, so that the end of a superseded fade can tell (main thread).
    int64_t restoreGeneration = 0;
    // Posts work to the main queue after a delay; tests replace it to run the delay by hand.
    std::function<void(double, std::function<void()>)> scheduleOnMainQueue;

    // The fade in flight (render side: read inside the frame or after the render writes).
    const std::optional<FadeState>& activeFade() const { return activeFade_; }

    // "Off", "%.0fms" below one second, else "%.1fs", for a duration of 5 × normalized seconds.
    static std::string fadeDurationText(float normalized);
    // The id of the snapshot in the active slot; none when no slot is active, the index lies
    // outside the slots or the slot is empty.
    std::optional<UUID> activeSnapshotID() const;
    // Reorders the filled slots: the snapshot with the first id takes the place of the one with
    // the second, the others close up; empty slots stay where they are. The active index follows
    // its snapshot. Gives old slot index → new slot index for every snapshot that moved; empty
    // and nothing changed when the ids are equal or either names no filled slot.
    std::map<size_t, size_t> moveSnapshot(const UUID& movingID, const UUID& targetID);
    // The filled slot indices, ascending: of the slots on the main thread, of their render-side
    // copy elsewhere.
    std::vector<size_t> filledSlotIndices() const;

    // Recall (main thread). At once when the fade duration is 0, else as a timed fade that the
    // chain's per-frame update advances; the active slot follows when the snapshot is in one.
    void recallSnapshot(const std::shared_ptr<ChainStateSnapshot>& snapshot, Chain& chain);
    // Applies the start of a timed recall and gives the fade that carries out the rest.
    FadeState beginFade(const ChainStateSnapshot& snapshot, Chain& chain);
    // Fills the fade's slot table from its stored and starting states.
    static void prepareSlotFades(FadeState& fade);
    // How many name tables of stored parameters fades have built so far (tests).
    static int64_t fadeNameTableBuilds();
    // Render thread, once per frame: moves the fade in flight on, ending it at fraction 1.
    void advanceFade(Chain& chain);
    // Posts the end actions of a completed fade to the main queue.
    void finishFade(FadeState fade);
    // One fade step of one renderer parameter towards `target` (bool and select at the end).
    static void stepParameter(const EffectParameterState::Value& start, const EffectParameterState::Value& target,
                              const Parameter& parameter, float eased, float raw);
    std::optional<UUID> snapshotIDAtSlot(int64_t index) const;
    // The first slot holding a snapshot with the same id.
    std::optional<int64_t> slotIndexOfSnapshot(const ChainStateSnapshot& snapshot) const;
    void clearSlot(int64_t index);
    // The settle time after a recall of `duration` seconds; clears the edit state and marks.
    void settleAfterRecall(double duration);
    // Replaces the edit marks of float parameters with these (parameter, stored value) pairs.
    void setMarkedParameters(const std::vector<std::pair<std::shared_ptr<FloatValue>, float>>& marks);
    SlotEasing slotEasing() const { return slotEasing(fadeEasing.get()); }

    // Writing stored state into a chain (main thread).
    static SwitchChanges switchChanges(const ChainStateSnapshot& snapshot, const Chain& chain);
    static ChoiceChanges choiceChanges(const ChainStateSnapshot& snapshot, const Chain& chain);
    static void applySwitchesAndChoices(const ChainStateSnapshot& snapshot, const Chain& chain);
    static void applySnapshot(const ChainStateSnapshot& snapshot, const Chain& chain);
    static void applyDiscreteState(const EffectState& state, VideoEffect& slot);
    static void applyParameterValue(const EffectParameterState::Value& value, const Parameter& parameter);
    static void applyIndexedParameters(const ParameterValues& values, const Chain& chain);

    // Capture and edit tracking (main thread).
    static EffectState captureEffectState(const VideoEffect& slot);
    static EffectStates captureEffectStates(const Chain& chain, const EffectStates* previous = nullptr);
    static ParameterValues currentIndexedValues(const Chain& chain);
    static std::map<std::string, bool> currentToggleStates(const Chain& chain);
    static std::map<std::string, std::string> currentChoiceStates(const Chain& chain);
    // Re-captures the slot's snapshot (or makes one in an empty slot) and makes it active.
    void updateSnapshot(int64_t index, Chain& chain);
    // A brand-new snapshot in the slot, made active.
    void captureSnapshot(int64_t index, Chain& chain);
    // Writes the live state into the slot's snapshot when it was edited and has settled.
    void autosaveActiveSnapshot(int64_t index, Chain& chain);
    // Marks the snapshot as just saved for 1.2 s.
    void markRecentlySaved(const ChainStateSnapshot& snapshot);
    std::shared_ptr<ChainStateSnapshot> activeSnapshot() const;
    static Comparison compareSnapshot(const ChainStateSnapshot& snapshot, const Chain& chain);
    static void compareEffectState(const VideoEffect& slot, const EffectState& stored, Comparison& result);

    // Stepping: each reads the filled slots and posts the recall to the main queue.
    void handleSwitchRequest(const SlotSwitchRequest& request, Chain& chain, const std::vector<Slot>& slots);
    void nextSnapshot();
    void previousSnapshot();
    void randomSnapshot();
    void recallFirstSnapshot();
    std::vector<SlotBankChip<ChainStateSnapshot>> chips() const override;
    std::optional<std::pair<UUID, SlotBankChipMark>> chipMark() const override;
    // Only the five fade easings are taken; the others change nothing.
    void setEasing(SlotEasing easing) override;
    static std::vector<SlotEasing> supportedEasings();

    // The slot-bank face.
    SlotEasing effectiveEasing() const override { return slotEasing(); }
    std::optional<UUID> activeSlotID() const override { return activeSnapshotID(); }
    SlotBankLabels labels() const override;
    std::vector<SlotEasing> easingOptions() const override { return supportedEasings(); }
    void selectNext() override { nextSnapshot(); }
    void selectPrevious() override { previousSnapshot(); }
    void selectRandom() override { randomSnapshot(); }

    // Rewrites the keys of every snapshot in place through the table (old identifier text to new,
    // see ChainStateSnapshot::remapKeys), then refreshes the render side. An empty table changes
    // nothing.
    void remapSnapshotKeys(const std::map<std::string, std::string>& table);

    void autoPlayNext() override { nextSnapshot(); }
    void autoPlayReset() override { recallFirstSnapshot(); }

    // Only a stored form that is no object fails; an unreadable slot reads as an empty slot
    // (with a log line) beside the others, an active index naming no slot as none, and the
    // other keys fall back to their defaults. "fadeDuration" is also read as seconds.
    static std::shared_ptr<ChainStateSnapshotManager> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void postRecall(size_t index);
    void setSlot(size_t index, Slot snapshot, bool publish);
    void recapture(ChainStateSnapshot& snapshot, const Chain& chain);
    void replaceActiveFade(std::optional<FadeState> fade);

    std::vector<Slot> slots_;
    std::vector<Slot> cachedSlots_;
    std::shared_ptr<FloatValueSimple> fadeDuration_;
    std::shared_ptr<BoolValue> nextTrigger_;
    std::shared_ptr<BoolValue> prevTrigger_;
    std::shared_ptr<BoolValue> randomTrigger_;
    std::shared_ptr<AutoPlayer> autoPlayer_;
    const std::shared_ptr<SlotSwitchEvaluator> switchEvaluator_;
    std::optional<FadeState> activeFade_;
    std::mutex randomPicksLock_;
    // The active index as stepping on the render side reads it (−1: none).
    std::atomic<int64_t> renderActiveIndex_{-1};
    Subscription activeIndexMirror_;
};

template <>
struct Coding<ChainStateSnapshotManager> {
    static std::string typeName() { return "ChainStateSnapshotManager"; }
    static std::shared_ptr<ChainStateSnapshotManager> decode(const Decoder& decoder) {
        return ChainStateSnapshotManager::decode(decoder);
    }
    static void encode(Encoder& encoder, const ChainStateSnapshotManager& manager) { manager.encode(encoder); }
};

}  // namespace quillora
