#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/chain/AutoPlayDelegate.h"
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

// A chain's bank of 16 snapshot slots with its recall settings, bank triggers and auto-player,
// and the working state of recalls and edit tracking.
//
// Slots are edited on the main thread; `cachedSlots` is the render-side copy, replaced
// through the render-side write rule. Stepping (next, first) reads the render side and posts
// the recall to the main queue.
class ChainStateSnapshotManager : public ObservableObject,
                                  public AutoPlayDelegate,
                                  public std::enable_shared_from_this<ChainStateSnapshotManager> {
    struct Token {};

public:
    static constexpr size_t slotCount = 16;
    // Empty when null. The same snapshot objects are shared with the render side.
    using Slot = std::shared_ptr<ChainStateSnapshot>;

    enum class FadeEasing : uint8_t { linear, easeInOut, cubicInOut, expoInOut, bounce };
    static std::string_view rawValue(FadeEasing easing);
    static std::optional<FadeEasing> fadeEasingFromRawValue(std::string_view rawValue);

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
    const std::shared_ptr<BoolValue>& nextTrigger() const { return nextTrigger_; }
    const std::shared_ptr<BoolValue>& prevTrigger() const { return prevTrigger_; }
    const std::shared_ptr<BoolValue>& randomTrigger() const { return randomTrigger_; }
    const std::shared_ptr<AutoPlayer>& autoPlayer() const { return autoPlayer_; }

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

    void nextSnapshot();
    void recallFirstSnapshot();
    // Main thread: makes the slot the active one when it holds a snapshot.
    void recallSnapshot(size_t index, Chain& chain);

    // Rewrites the keys of every snapshot in place through the table (old identifier text to new,
    // see ChainStateSnapshot::remapKeys), then refreshes the render side. An empty table changes
    // nothing.
    void remapSnapshotKeys(const std::map<std::string, std::string>& table);

    void autoPlayNext() override { nextSnapshot(); }
    void autoPlayReset() override { recallFirstSnapshot(); }

    // "slots", "activeSnapshotIndex" and "autosaveEnabled" fail the whole manager when malformed;
    // the other keys fall back to their defaults. "fadeDuration" is also read as seconds.
    static std::shared_ptr<ChainStateSnapshotManager> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void postRecall(size_t index);

    std::vector<Slot> slots_;
    std::vector<Slot> cachedSlots_;
    std::shared_ptr<FloatValueSimple> fadeDuration_;
    std::shared_ptr<BoolValue> nextTrigger_;
    std::shared_ptr<BoolValue> prevTrigger_;
    std::shared_ptr<BoolValue> randomTrigger_;
    std::shared_ptr<AutoPlayer> autoPlayer_;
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
