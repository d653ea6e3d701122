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
#include "model/track/OpaqueStoredForm.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class AutoPlayer;
class BoolValue;
class Chain;
class FloatValueSimple;

// A chain's bank of 16 snapshot slots with its recall settings, bank triggers and auto-player.
// The snapshots are kept as their stored forms here; capturing and applying them belongs to
// the snapshot engine.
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
    using Slot = std::optional<OpaqueStoredForm>;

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
    const std::shared_ptr<FloatValueSimple>& fadeDuration() const { return fadeDuration_; }
    const std::shared_ptr<BoolValue>& nextTrigger() const { return nextTrigger_; }
    const std::shared_ptr<BoolValue>& prevTrigger() const { return prevTrigger_; }
    const std::shared_ptr<BoolValue>& randomTrigger() const { return randomTrigger_; }
    const std::shared_ptr<AutoPlayer>& autoPlayer() const { return autoPlayer_; }

    // The chain whose per-frame update last ran with this manager (render side).
    std::atomic<std::weak_ptr<Chain>> autoPlayChain;

    // "Off", "%.0fms" below one second, else "%.1fs", for a duration of 5 × normalized seconds.
    static std::string fadeDurationText(float normalized);
    // The id of the snapshot in the active slot.
    std::optional<UUID> activeSnapshotID() const;
    // The filled slot indices of the render side, ascending.
    std::vector<size_t> filledSlotIndices() const;

    void nextSnapshot();
    void recallFirstSnapshot();
    // Main thread: makes the slot the active one when it holds a snapshot.
    void recallSnapshot(size_t index, Chain& chain);

    // Rewrites the keys of every stored snapshot through the table (old identifier text to new):
    // a parameter key when it is a key of the table, a switch or choice key when the text before
    // its first full stop is. Two keys that meet keep the first value. The render side follows.
    void remapSnapshotKeys(const std::map<std::string, std::string>& table);

    void autoPlayNext() override { nextSnapshot(); }
    void autoPlayReset() override { recallFirstSnapshot(); }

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
