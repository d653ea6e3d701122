#include "model/chain/ChainStateSnapshotManager.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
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
    return slot ? slot->identifier() : std::nullopt;
}

std::vector<size_t> ChainStateSnapshotManager::filledSlotIndices() const {
    std::vector<size_t> filled;
    for (size_t i = 0; i < cachedSlots_.size(); ++i)
        if (cachedSlots_[i]) filled.push_back(i);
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
    auto remap = [&table](nlohmann::json& states, bool prefixed) {
        if (!states.is_object()) return;
        nlohmann::json rebuilt = nlohmann::json::object();
        for (auto& [key, value] : states.items()) {
            std::string renamed = key;
            if (!prefixed) {
                if (auto found = table.find(key); found != table.end()) renamed = found->second;
            } else if (size_t dot = key.find('.'); dot != std::string::npos) {
                if (auto found = table.find(key.substr(0, dot)); found != table.end())
                    renamed = found->second + key.substr(dot);
            }
            if (!rebuilt.contains(renamed)) rebuilt[renamed] = value;
        }
        states = std::move(rebuilt);
    };
    std::vector<Slot> remapped = slots_;
    for (Slot& slot : remapped) {
        if (!slot || !slot->isObject()) continue;
        nlohmann::json snapshot = slot->json();
        // Parameter keys are whole identifiers; switch and choice keys carry a suffix.
        if (auto found = snapshot.find("parameterStates"); found != snapshot.end()) remap(*found, false);
        if (auto found = snapshot.find("toggleStates"); found != snapshot.end()) remap(*found, true);
        if (auto found = snapshot.find("choiceStates"); found != snapshot.end()) remap(*found, true);
        slot = OpaqueStoredForm(snapshot);
    }
    setSlots(std::move(remapped));
}

std::shared_ptr<ChainStateSnapshotManager> ChainStateSnapshotManager::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto manager = create();
    if (auto slots = container.decodeIfPresent<std::vector<std::optional<OpaqueStoredForm>>>("slots")) {
        for (const Slot& slot : *slots)
            if (slot && !slot->isObject())
                throw DecodingError::typeMismatch("ChainStateSnapshot", container, "Expected a snapshot object");
        slots->resize(slotCount);
        manager->slots_ = *slots;
        manager->cachedSlots_ = std::move(*slots);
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
