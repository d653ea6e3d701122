#include "model/values/playlists/PlaylistSelection.h"

#include <algorithm>
#include <unordered_set>

#include "model/chain/AutoPlayer.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
#include "model/sources/TransportStamp.h"
#include "model/values/BoolValue.h"
#include "model/values/playlists/PlaylistEditing.h"
#include "platform/coding/StoredLists.h"
#include "model/values/playlists/PlaylistUndo.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"

namespace quillora {

template <class SourceItem>
int64_t PlaylistSelection<SourceItem>::steppedIndex(int64_t index, int64_t step, int64_t count) {
    // Wrapped into the list first, so that the step cannot overflow whatever the index.
    int64_t inside = ((index % count) + count) % count;
    return step >= 0 ? (inside + 1) % count : (inside + count - 1) % count;
}

template <class SourceItem>
PlaylistSelection<SourceItem>::PlaylistSelection()
    : autoplay_(AutoPlayer::create()),
      nextTrigger_(BoolValue::create(false)),
      prevTrigger_(BoolValue::create(false)),
      randomTrigger_(BoolValue::create(false)) {}

template <class SourceItem>
PlaylistSelection<SourceItem>::~PlaylistSelection() = default;

template <class SourceItem>
void PlaylistSelection<SourceItem>::finishCreation(ItemList sources) {
    setSources(std::move(sources));
    autoplay_->setDelegate(std::weak_ptr<AutoPlayDelegate>(this->shared_from_this()));
    building_ = false;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::writeRenderSide(std::function<void(PlaylistSelection&)> write) {
    if (building_) {
        write(*this);
        return;
    }
    std::weak_ptr<PlaylistSelection> weak = this->shared_from_this();
    renderMutexWrite([weak, write = std::move(write)] {
        if (auto value = weak.lock()) write(*value);
    });
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::setSources(ItemList sources) {
    ItemList old = sources_.get();
    sources_ = sources;
    writeRenderSide([copy = std::move(sources)](PlaylistSelection& value) mutable {
        value.renderSources_ = std::move(copy);
    });
    registerSourcesUndo(old);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::storeSelected(int64_t index) {
    selected_ = index;
    writeRenderSide([index](PlaylistSelection& value) { value.renderSelectedIndex_ = index; });
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::commitSelection(int64_t index) {
    applySelection(index);
    storeSelected(index);
}

template <class SourceItem>
std::shared_ptr<SourceItem> PlaylistSelection<SourceItem>::selectedSource() const {
    int64_t index = selected();
    const ItemList& items = sources();
    if (index < 0 || index >= static_cast<int64_t>(items.size())) return nullptr;
    return items[static_cast<size_t>(index)];
}

template <class SourceItem>
std::shared_ptr<SourceItem> PlaylistSelection<SourceItem>::renderSelectedSource() const {
    int64_t index = renderSelectedIndex_;
    if (index < 0 || index >= static_cast<int64_t>(renderSources_.size())) return nullptr;
    return renderSources_[static_cast<size_t>(index)];
}

template <class SourceItem>
int64_t PlaylistSelection<SourceItem>::indexOf(const UUID& itemId) const {
    const ItemList& items = sources();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->id() == itemId) return static_cast<int64_t>(i);
    return -1;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectItem(const SourceItem& item) {
    UUID itemId = item.id();
    int64_t index = indexOf(itemId);
    if (index < 0) return;
    commitSelection(index);
    inspectedItemID_ = itemId;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::removeItem(const SourceItem& item) {
    int64_t index = indexOf(item.id());
    if (index >= 0) removeSourceAt(index);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::removeSourceAt(int64_t position) {
    ItemList items = sources();
    if (position < 0 || position >= static_cast<int64_t>(items.size())) return;
    items.erase(items.begin() + position);
    setSources(std::move(items));
    commitSelection(std::max<int64_t>(position - 1, 0));
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::reindexSelection(int64_t index) {
    isReindexingSelection_ = true;
    applySelection(index);
    storeSelected(index);
    isReindexingSelection_ = false;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::performSelectNext() {
    auto count = static_cast<int64_t>(sources().size());
    if (count >= 1) commitSelection(steppedIndex(selected(), 1, count));
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::performSelectPrevious() {
    auto count = static_cast<int64_t>(sources().size());
    if (count >= 1) commitSelection(steppedIndex(selected(), -1, count));
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::performSelectRandom() {
    auto count = static_cast<int64_t>(sources().size());
    if (count >= 2) commitSelection(pickOtherIndex(count, selected()));
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectFirst() {
    if (!sources().empty()) commitSelection(0);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectIndex(int64_t index) {
    commitSelection(index);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::restartFromTransport() {
    post(&PlaylistSelection::selectFirst);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectNext() {
    post(&PlaylistSelection::performSelectNext);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectPrevious() {
    post(&PlaylistSelection::performSelectPrevious);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::selectRandom() {
    post(&PlaylistSelection::performSelectRandom);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::autoPlayNext() {
    post(&PlaylistSelection::performSelectNext);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::autoPlayReset() {
    post(&PlaylistSelection::selectFirst);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::post(void (PlaylistSelection::*operation)()) {
    auto self = this->shared_from_this();
    MainQueue::async([self, operation] { ((*self).*operation)(); });
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::postIndex(int64_t index) {
    auto self = this->shared_from_this();
    MainQueue::async([self, index] { self->selectIndex(index); });
}

template <class SourceItem>
uint64_t PlaylistSelection<SourceItem>::randomSeed() const {
    return randomTrigger_->id().firstEightBytes();
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::onTransportRestart() {
    post(&PlaylistSelection::restartFromTransport);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::onNextEdge() {
    post(&PlaylistSelection::performSelectNext);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::onPreviousEdge() {
    post(&PlaylistSelection::performSelectPrevious);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::onRandomEdge() {
    post(&PlaylistSelection::performSelectRandom);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::onItemEdge(int64_t index) {
    postIndex(index);
}

template <class SourceItem>
bool PlaylistSelection<SourceItem>::risingEdge(BoolValue& trigger, bool& lastState, Track* track, Project* project) {
    trigger.updateForFrame(track, project);
    bool on = trigger.cachedRenderValue();
    bool rising = on && !lastState;
    lastState = on;
    return rising;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::updateForFrame(Track* track, Project* project) {
    if (!track) return;
    autoplay_->updateFader(*track);
    if (autoplay_->isTimeActive()) autoplay_->updateStep(project ? project->time().continousTime : 0.0f);

    uint64_t stamp = transportRestartStamp();
    if (stamp != randomPicks_.triggerWatch) {
        randomPicks_.triggerWatch = stamp;
        if (nextTrigger_->isMappedOnRenderThread() || prevTrigger_->isMappedOnRenderThread() ||
            randomTrigger_->isMappedOnRenderThread())
            onTransportRestart();
    }

    if (risingEdge(*nextTrigger_, lastNextState_, track, project)) onNextEdge();
    if (risingEdge(*prevTrigger_, lastPrevState_, track, project)) onPreviousEdge();
    if (risingEdge(*randomTrigger_, lastRandomState_, track, project)) onRandomEdge();
    evaluateExtraTriggers(track, project);

    if (!itemTriggersActive()) return;
    for (size_t i = 0; i < renderSources_.size(); ++i) {
        SourceItem& item = *renderSources_[i];
        if (risingEdge(*item.trigger(), item.lastTriggerState, track, project)) onItemEdge(static_cast<int64_t>(i));
    }
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::registerSourcesUndo(const ItemList& oldSources) {
    if (!recordsUndo_ || !MainQueue::isMainThread()) return;
    std::shared_ptr<UndoManager> manager = PlaylistUndo::undoManager();
    if (!manager || !manager->isUndoRegistrationEnabled()) return;

    const ItemList& current = sources();
    std::unordered_set<UUID> oldIds;
    std::unordered_set<UUID> newIds;
    for (const auto& item : oldSources) oldIds.insert(item->id());
    for (const auto& item : current) newIds.insert(item->id());
    std::vector<Removal> removed;
    for (size_t i = 0; i < oldSources.size(); ++i)
        if (!newIds.contains(oldSources[i]->id())) removed.push_back({static_cast<int64_t>(i), oldSources[i]});
    ItemList added;
    for (const auto& item : current)
        if (!oldIds.contains(item->id())) added.push_back(item);
    if (removed.empty() && added.empty()) return;

    std::shared_ptr<SourceItem> selectedBefore;
    int64_t index = selected();
    if (index >= 0 && index < static_cast<int64_t>(oldSources.size()))
        selectedBefore = oldSources[static_cast<size_t>(index)];

    std::string name = PlaylistUndo::actionNameInProgress()
                           ? *PlaylistUndo::actionNameInProgress()
                           : std::string(added.empty() ? PlaylistUndo::removeActionName : PlaylistUndo::addActionName);
    std::weak_ptr<PlaylistSelection> weak = this->shared_from_this();
    UndoManager::registerUndoAction(
        name,
        [weak, name, removed = std::move(removed), added = std::move(added), selectedBefore] {
            PlaylistUndo::setActionNameInProgress(name);
            if (auto value = weak.lock()) value->undoListChange(removed, added, selectedBefore);
            PlaylistUndo::setActionNameInProgress(std::nullopt);
        },
        manager.get(), this);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::undoListChange(const std::vector<Removal>& removed, const ItemList& added,
                                                    const std::shared_ptr<SourceItem>& selectedAtRegistration) {
    std::shared_ptr<SourceItem> selectedNow = selectedSource();
    std::unordered_set<UUID> addedIds;
    for (const auto& item : added) addedIds.insert(item->id());
    ItemList restored;
    for (const auto& item : sources())
        if (!addedIds.contains(item->id())) restored.push_back(item);
    for (const Removal& removal : removed) {
        bool present = std::any_of(restored.begin(), restored.end(),
                                   [&](const auto& item) { return item->id() == removal.item->id(); });
        if (present) continue;
        auto position = std::min<int64_t>(removal.offset, static_cast<int64_t>(restored.size()));
        restored.insert(restored.begin() + position, removal.item);
    }
    const ItemList& current = sources();
    bool unchanged = restored.size() == current.size() &&
                     std::equal(restored.begin(), restored.end(), current.begin(),
                                [](const auto& a, const auto& b) { return a->id() == b->id(); });
    if (unchanged) return;
    setSources(std::move(restored));
    PlaylistEditing::restoreSelection<SourceItem>(*this, selectedNow, selectedAtRegistration);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::encodeCommon(KeyedEncodingContainer& container) const {
    container.encode("sources", sources());
    container.encode("selected", selected());
    container.encode("autoplay", autoplay_);
    container.encode("next_trigger", nextTrigger_);
    container.encode("prev_trigger", prevTrigger_);
    container.encode("random_trigger", randomTrigger_);
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::decodeCommon(const KeyedDecodingContainer& container, bool tolerantAutoplay) {
    setSources(decodeBoundedList<std::shared_ptr<SourceItem>>(container, "sources", limits::maximumPlaylistItems));
    // Past the end means nothing shown; anything further, or before the start, is damage.
    auto count = static_cast<int64_t>(sources().size());
    int64_t stored = container.decode<int64_t>("selected");
    int64_t index = std::clamp<int64_t>(stored, 0, count);
    if (index != stored)
        logLine(DecodingError::dataCorruptedForKey("selected", container,
                                                   "Selection " + std::to_string(stored) + " read as " +
                                                       std::to_string(index))
                    .what());
    commitSelection(index);
    if (tolerantAutoplay) {
        try {
            if (auto player = container.decodeIfPresent<std::shared_ptr<AutoPlayer>>("autoplay")) autoplay_ = *player;
        } catch (const DecodingError&) {
            // An unreadable auto-player is replaced by a new one.
        }
    } else {
        autoplay_ = container.decode<std::shared_ptr<AutoPlayer>>("autoplay");
    }
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("next_trigger")) nextTrigger_ = *trigger;
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("prev_trigger")) prevTrigger_ = *trigger;
    if (auto trigger = container.decodeIfPresent<std::shared_ptr<BoolValue>>("random_trigger"))
        randomTrigger_ = *trigger;
}

template <class SourceItem>
void PlaylistSelection<SourceItem>::finishDecoding(bool recordUndo) {
    autoplay_->setDelegate(std::weak_ptr<AutoPlayDelegate>(this->shared_from_this()));
    recordsUndo_ = recordUndo;
    building_ = false;
}

}  // namespace quillora

// The members of the family.
#include "model/values/playlists/GifSourceWrapper.h"

namespace quillora {
template class PlaylistSelection<GifSourceWrapper>;
}  // namespace quillora

#include "model/values/playlists/ImageSourceWrapper.h"

namespace quillora {
template class PlaylistSelection<ImageSourceWrapper>;
}  // namespace quillora

#include "model/values/playlists/ExternalVideoSourceWrapper.h"

namespace quillora {
template class PlaylistSelection<ExternalVideoSourceWrapper>;
}  // namespace quillora

#include "model/values/playlists/TextValueWrapper.h"

namespace quillora {
template class PlaylistSelection<TextValueWrapper>;
}  // namespace quillora

#include "model/values/playlists/PLYDataSource.h"

namespace quillora {
template class PlaylistSelection<PLYDataSource>;
}  // namespace quillora
