#include "model/chain/ChainStateSnapshotManager.h"

#include <algorithm>
#include <cstdio>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/global/RenderMutex.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {
namespace {

std::shared_ptr<FloatValueSimple> makeFadeDuration(float normalized) {
    auto duration = FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0.0f, 5.0f}, normalized);
    duration->valueFormatter = &ChainStateSnapshotManager::fadeDurationText;
    return duration;
}

}  // namespace

std::string_view ChainStateSnapshotManager::rawValue(FadeEasing easing) {
    switch (easing) {
        case FadeEasing::linear: return "linear";
        case FadeEasing::easeInOut: return "easeInOut";
        case FadeEasing::cubicInOut: return "cubicInOut";
        case FadeEasing::expoInOut: return "expoInOut";
        case FadeEasing::bounce: return "bounce";
    }
    return "linear";
}

std::optional<ChainStateSnapshotManager::FadeEasing> ChainStateSnapshotManager::fadeEasingFromRawValue(
    std::string_view raw) {
    for (FadeEasing easing :
         {FadeEasing::linear, FadeEasing::easeInOut, FadeEasing::cubicInOut, FadeEasing::expoInOut, FadeEasing::bounce})
        if (rawValue(easing) == raw) return easing;
    return std::nullopt;
}

std::shared_ptr<ChainStateSnapshotManager> ChainStateSnapshotManager::create() {
    auto manager = std::make_shared<ChainStateSnapshotManager>(Token{});
    manager->autoPlayer_->setDelegate(manager);
    return manager;
}

ChainStateSnapshotManager::ChainStateSnapshotManager(Token)
    : slots_(slotCount),
      cachedSlots_(slotCount),
      fadeDuration_(makeFadeDuration(0)),
      nextTrigger_(BoolValue::create(false)),
      prevTrigger_(BoolValue::create(false)),
      randomTrigger_(BoolValue::create(false)),
      autoPlayer_(AutoPlayer::create()) {
    activeIndexMirror_ = activeSnapshotIndex.sink([this](const std::optional<int64_t>& index) {
        renderActiveIndex_.store(index.value_or(-1), std::memory_order_relaxed);
    });
}

ChainStateSnapshotManager::~ChainStateSnapshotManager() = default;

void ChainStateSnapshotManager::setSlots(std::vector<Slot> slots) {
    slots.resize(slotCount);
    objectWillChange.emit();
    slots_ = slots;
    renderMutexWrite([weak = weak_from_this(), slots = std::move(slots)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->cachedSlots_.swap(slots);
        MainQueue::async([old = std::move(slots)] {});
    });
}

std::string ChainStateSnapshotManager::fadeDurationText(float normalized) {
    float seconds = 5.0f * normalized;
    char text[32];
    if (seconds == 0.0f) return "Off";
    if (seconds < 1.0f)
        std::snprintf(text, sizeof text, "%.0fms", static_cast<double>(seconds * 1000.0f));
    else
        std::snprintf(text, sizeof text, "%.1fs", static_cast<double>(seconds));
    return text;
}

std::optional<UUID> ChainStateSnapshotManager::activeSnapshotID() const {
    const std::optional<int64_t>& index = activeSnapshotIndex.get();
    if (!index || *index < 0 || *index >= static_cast<int64_t>(slots_.size())) return std::nullopt;
    const Slot& slot = slots_[static_cast<size_t>(*index)];
    return slot ? std::optional<UUID>(slot->id) : std::nullopt;
}

std::map<size_t, size_t> ChainStateSnapshotManager::moveSnapshot(const UUID& movingID, const UUID& targetID) {
    if (movingID == targetID) return {};
    std::vector<size_t> positions;
    std::vector<Slot> filled;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]) {
            positions.push_back(i);
            filled.push_back(slots_[i]);
        }
    auto positionOf = [&filled](const UUID& id) {
        return std::find_if(filled.begin(), filled.end(), [&id](const Slot& slot) { return slot->id == id; }) -
               filled.begin();
    };
    auto from = static_cast<size_t>(positionOf(movingID));
    auto to = static_cast<size_t>(positionOf(targetID));
    if (from == filled.size() || to == filled.size()) return {};

    std::optional<UUID> activeID = activeSnapshotID();
    std::map<const ChainStateSnapshot*, size_t> oldIndex;
    for (size_t k = 0; k < filled.size(); ++k) oldIndex[filled[k].get()] = positions[k];

    Slot moving = filled[from];
    filled.erase(filled.begin() + static_cast<std::ptrdiff_t>(from));
    filled.insert(filled.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));

    std::vector<Slot> reordered = slots_;
    std::map<size_t, size_t> moves;
    for (size_t k = 0; k < filled.size(); ++k) {
        reordered[positions[k]] = filled[k];
        if (size_t old = oldIndex[filled[k].get()]; old != positions[k]) moves[old] = positions[k];
    }
    setSlots(std::move(reordered));

    std::optional<int64_t> newActive;
    if (activeID)
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] && slots_[i]->id == *activeID) {
                newActive = static_cast<int64_t>(i);
                break;
            }
    activeSnapshotIndex = newActive;
    return moves;
}

std::vector<size_t> ChainStateSnapshotManager::filledSlotIndices() const {
    // The main thread (the slot-bank strip, the auto-player's advance) reads the slots it owns:
    // the render-side copy is replaced under the render mutex and may be changing under it.
    const std::vector<Slot>& slots = MainQueue::isMainThread() ? slots_ : cachedSlots_;
    std::vector<size_t> filled;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) filled.push_back(i);
    return filled;
}

void ChainStateSnapshotManager::nextSnapshot() {
    if (autoPlayChain.load().expired()) return;
    std::vector<size_t> filled = filledSlotIndices();
    if (filled.empty()) return;
    size_t target = filled.front();
    int64_t active = renderActiveIndex_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < filled.size(); ++i)
        if (static_cast<int64_t>(filled[i]) == active) target = filled[(i + 1) % filled.size()];
    postRecall(target);
}

void ChainStateSnapshotManager::recallFirstSnapshot() {
    if (autoPlayChain.load().expired()) return;
    std::vector<size_t> filled = filledSlotIndices();
    if (!filled.empty()) postRecall(filled.front());
}

void ChainStateSnapshotManager::postRecall(size_t index) {
    MainQueue::async([weak = weak_from_this(), chain = autoPlayChain.load().lock(), index] {
        auto self = weak.lock();
        if (self && chain) self->recallSnapshot(index, *chain);
    });
}

void ChainStateSnapshotManager::recallSnapshot(size_t index, Chain&) {
    if (index >= slots_.size() || !slots_[index]) return;
    activeSnapshotIndex = static_cast<int64_t>(index);
}

void ChainStateSnapshotManager::remapSnapshotKeys(const std::map<std::string, std::string>& table) {
    if (table.empty()) return;
    for (const Slot& slot : slots_)
        if (slot) slot->remapKeys(table);
    setSlots(slots_);
}

std::shared_ptr<ChainStateSnapshotManager> ChainStateSnapshotManager::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto manager = create();
    if (auto stored = container.decodeIfPresent<std::vector<std::optional<Slot>>>("slots")) {
        std::vector<Slot> slots(slotCount);
        for (size_t i = 0; i < slotCount && i < stored->size(); ++i) slots[i] = (*stored)[i].value_or(nullptr);
        manager->slots_ = slots;
        manager->cachedSlots_ = std::move(slots);
    }
    manager->activeSnapshotIndex = container.decodeIfPresent<int64_t>("activeSnapshotIndex");
    manager->autosaveEnabled = container.decodeIfPresent<bool>("autosaveEnabled").value_or(false);

    if (container.contains("fadeDuration")) {
        try {
            auto seconds = container.decode<double>("fadeDuration");
            manager->fadeDuration_ = makeFadeDuration(static_cast<float>(seconds / 5.0));
        } catch (const DecodingError&) {
            try {
                auto stored = container.decode<std::shared_ptr<FloatValueSimple>>("fadeDuration");
                stored->valueFormatter = &ChainStateSnapshotManager::fadeDurationText;
                manager->fadeDuration_ = std::move(stored);
            } catch (const DecodingError&) {
            }
        }
    }
    try {
        if (auto raw = container.decodeIfPresent<std::string>("fadeEasing"))
            manager->fadeEasing = fadeEasingFromRawValue(*raw).value_or(FadeEasing::linear);
    } catch (const DecodingError&) {
    }
    auto trigger = [&container](const char* key) {
        try {
            if (auto stored = container.decodeIfPresent<std::shared_ptr<BoolValue>>(key)) return *stored;
        } catch (const DecodingError&) {
        }
        return BoolValue::create(false);
    };
    manager->nextTrigger_ = trigger("nextTrigger");
    manager->prevTrigger_ = trigger("prevTrigger");
    manager->randomTrigger_ = trigger("randomTrigger");
    try {
        if (auto player = container.decodeIfPresent<std::shared_ptr<AutoPlayer>>("autoPlayer"))
            manager->autoPlayer_ = *player;
    } catch (const DecodingError&) {
    }
    manager->autoPlayer_->setDelegate(manager);
    return manager;
}

void ChainStateSnapshotManager::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("slots", slots_);
    container.encodeIfPresent("activeSnapshotIndex", activeSnapshotIndex.get());
    container.encode("autosaveEnabled", autosaveEnabled.get());
    container.encode("fadeDuration", *fadeDuration_);
    container.encode("fadeEasing", rawValue(fadeEasing.get()));
    container.encode("nextTrigger", *nextTrigger_);
    container.encode("prevTrigger", *prevTrigger_);
    container.encode("randomTrigger", *randomTrigger_);
    container.encode("autoPlayer", *autoPlayer_);
}

}  // namespace quillora
