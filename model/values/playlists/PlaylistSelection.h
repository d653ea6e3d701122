#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/chain/AutoPlayDelegate.h"
#include "model/sources/TransportPickSequence.h"
#include "model/values/playlists/PlaylistSource.h"
#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

class AutoPlayer;
class BoolValue;
class Project;
class Track;

// The selection machinery the media playlist values share: an ordered list of items with one
// selected, stepped by three trigger switches (next, previous, random), a trigger per item, an
// auto-player and transport restarts; undo of list changes; the common part of the stored form.
//
// Thread rules: the list, the selection and the inspected item belong to the main thread. The
// render thread runs updateForFrame, reading only the render-side copy of the list, and hands
// every selection change it decides to the main queue (holding the value strongly), so tasks
// of one frame run in the order they were posted. Selection operations run on the main thread
// unless a member says otherwise.
//
// Items provide id(), trigger() (an owned BoolValue) and a plain lastTriggerState, the
// trigger's output of the last evaluated frame.
template <class SourceItem>
class PlaylistSelection : public ObservableObject,
                          public PlaylistSource<SourceItem>,
                          public AutoPlayDelegate,
                          public std::enable_shared_from_this<PlaylistSelection<SourceItem>> {
public:
    using ItemList = typename PlaylistSource<SourceItem>::ItemList;

    ~PlaylistSelection() override;
    PlaylistSelection(const PlaylistSelection&) = delete;
    PlaylistSelection& operator=(const PlaylistSelection&) = delete;

    // Identity: a new one for every value, also for a read one.
    const UUID& id() const { return id_; }
    const std::shared_ptr<AutoPlayer>& autoplay() const { return autoplay_; }

    // PlaylistSource.
    const ItemList& sources() const override { return sources_.get(); }
    void setSources(ItemList sources) override;
    int64_t selected() const override { return selected_.get(); }
    void setSelected(int64_t index) override { commitSelection(index); }
    const std::optional<UUID>& inspectedItemID() const override { return inspectedItemID_.get(); }
    void setInspectedItemID(std::optional<UUID> id) override { inspectedItemID_ = std::move(id); }
    const std::shared_ptr<BoolValue>& nextTrigger() const override { return nextTrigger_; }
    const std::shared_ptr<BoolValue>& prevTrigger() const override { return prevTrigger_; }
    const std::shared_ptr<BoolValue>& randomTrigger() const override { return randomTrigger_; }
    std::shared_ptr<SourceItem> selectedSource() const override;
    void selectItem(const SourceItem& item) override;
    void removeItem(const SourceItem& item) override;
    void replaceItem(const std::shared_ptr<SourceItem>&) override {}
    void selectNext() override;
    void selectPrevious() override;
    void selectRandom() override;
    bool addFile(const std::filesystem::path&) override { return false; }
    void reindexSelection(int64_t index) override;
    bool supportsUndo() const override { return true; }
    bool recordsUndo() const override { return recordsUndo_; }
    void setRecordsUndo(bool recordsUndo) override { recordsUndo_ = recordsUndo; }

    // The selection operations, run where they are called (the main thread, or the posted
    // tasks of a frame). Each stores the new index and shows its item.
    virtual void performSelectNext();
    virtual void performSelectPrevious();
    virtual void performSelectRandom();
    virtual void selectFirst();
    virtual void selectIndex(int64_t index);
    // The second step of a transport restart: posts select-first, so that it runs after every
    // selection task posted in the same frame.
    virtual void restartFromTransport();
    // Removes the item at the position (inside the list) and selects its predecessor.
    void removeSourceAt(int64_t position);

    // The auto-player's requests.
    void autoPlayNext() override;
    void autoPlayReset() override;

    // Render thread, inside the render pass: evaluates the auto-player and the triggers; with
    // no track nothing is evaluated and every edge memory keeps its state.
    void updateForFrame(Track* track, Project* project);
    // Render side: the list as last copied, and the item at the last stored selection.
    const ItemList& renderSources() const { return renderSources_; }
    std::shared_ptr<SourceItem> renderSelectedSource() const;

    bool isReindexingSelection() const { return isReindexingSelection_; }
    bool lastNextState() const { return lastNextState_; }
    bool lastPrevState() const { return lastPrevState_; }
    bool lastRandomState() const { return lastRandomState_; }
    const TransportPickSequence& randomPicks() const { return randomPicks_; }

protected:
    PlaylistSelection();

    // Finishes a new value: stores the initial list (no undo: recording is still off) and
    // becomes its auto-player's delegate.
    void finishCreation(ItemList sources);

    // Shows the item at the index (the member's own step); never writes `selected`.
    virtual void applySelection(int64_t index) = 0;
    // Shows, then stores (text stores first, then tells its owner).
    virtual void commitSelection(int64_t index);
    void storeSelected(int64_t index);
    void setReindexingSelection(bool reindexing) { isReindexingSelection_ = reindexing; }

    // Registers the undo of a list change when recording is on (point clouds: never).
    virtual void registerSourcesUndo(const ItemList& oldSources);

    // Frame hooks: by default each posts its selection operation to the main queue.
    virtual void onTransportRestart();
    virtual void onNextEdge();
    virtual void onPreviousEdge();
    virtual void onRandomEdge();
    virtual void evaluateExtraTriggers(Track*, Project*) {}
    virtual bool itemTriggersActive() const { return true; }
    virtual void onItemEdge(int64_t index);

    // The index one step forward (step ≥ 0) or back in a list of count ≥ 1 items, wrapping
    // round; any index, however far outside the list, gives one inside it.
    static int64_t steppedIndex(int64_t index, int64_t step, int64_t count);
    // Runs the operation on the main queue, holding this value.
    void post(void (PlaylistSelection::*operation)());
    void postIndex(int64_t index);
    // The seed of the random picks: the first eight bytes of the random trigger's id.
    uint64_t randomSeed() const;
    int64_t pickOtherIndex(int64_t count, int64_t current) { return randomPicks_.pickOtherIndex(count, current, randomSeed()); }
    // The first position of an item with the same id, or -1.
    int64_t indexOf(const UUID& itemId) const;

    // Render-side writes: direct while the value is being built (nothing else sees it yet),
    // else through the render-side write rule.
    void writeRenderSide(std::function<void(PlaylistSelection&)> write);

    // Stored form, common part: "sources", "selected", "autoplay", "next_trigger",
    // "prev_trigger", "random_trigger". Reading stores the list, commits the index, takes the
    // auto-player (required unless tolerant) and the triggers that are present.
    void encodeCommon(KeyedEncodingContainer& container) const;
    void decodeCommon(const KeyedDecodingContainer& container, bool tolerantAutoplay);
    // After reading: the auto-player's delegate and, where the member records undo, recording on.
    void finishDecoding(bool recordUndo);

    bool building_ = true;
    TransportPickSequence randomPicks_;

private:
    struct Removal {
        int64_t offset;
        std::shared_ptr<SourceItem> item;
    };
    void undoListChange(const std::vector<Removal>& removed, const ItemList& added,
                        const std::shared_ptr<SourceItem>& selectedAtRegistration);
    static bool risingEdge(BoolValue& trigger, bool& lastState, Track* track, Project* project);

    UUID id_ = UUID::random();
    std::shared_ptr<AutoPlayer> autoplay_;
    std::shared_ptr<BoolValue> nextTrigger_;
    std::shared_ptr<BoolValue> prevTrigger_;
    std::shared_ptr<BoolValue> randomTrigger_;
    bool lastNextState_ = false;
    bool lastPrevState_ = false;
    bool lastRandomState_ = false;
    Published<std::optional<UUID>> inspectedItemID_{std::nullopt, this};
    bool recordsUndo_ = false;
    bool isReindexingSelection_ = false;
    Published<int64_t> selected_{0, this};
    Published<ItemList> sources_{ItemList(), this};
    ItemList renderSources_;
    int64_t renderSelectedIndex_ = 0;
};

}  // namespace quillora
