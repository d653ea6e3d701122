#include "model/chain/Chain.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "model/chain/AutoPlayer.h"
#include "model/chain/ChainFrozenState.h"
#include "model/chain/ChainSnapshotSources.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/SlotSwitchEvaluator.h"
#include "model/chain/ChainDecodeDepth.h"
#include "model/chain/ChainWalkStep.h"
#include "model/chain/VisitedChains.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/chain/ChainThumbnailManager.h"
#include "model/chain/LegacyWorldSeed.h"
#include "platform/coding/StoredLists.h"
#include "model/global/AnalyticsEvent.h"
#include "model/global/AnalyticsManager.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/MappableParameter.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/project/Project.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/ChainMacro.h"
#include "model/values/FloatValue.h"
#include "model/values/KeyedDebouncer.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

std::shared_ptr<BoolValue> makeTrigger(std::shared_ptr<BoolValue> stored) {
    auto trigger = stored ? std::move(stored) : BoolValue::create(false);
    trigger->isMomentary = true;
    return trigger;
}

// A macro named after its place, holding one half.
std::shared_ptr<ChainMacro> makeDefaultMacro(size_t index) {
    auto macro = ChainMacro::create(Chain::defaultMacroName(index));
    macro->value.get()->setDefaultValue(0.5f);
    return macro;
}

bool holdsLiveInput(const Chain::EffectList& effects) {
    return std::any_of(effects.begin(), effects.end(),
                       [](const auto& slot) { return slot && slot->cachedRenderer().isLiveInput(); });
}

std::optional<Chain::EffectList> readEffectList(const KeyedDecodingContainer& container, std::string_view key) {
    return decodeEachLeniently<std::shared_ptr<VideoEffect>>(container, key, limits::maximumChainEffects);
}

}  // namespace

std::shared_ptr<Chain> Chain::create() {
    auto chain = std::make_shared<Chain>(Token{}, EffectList{}, "Chain", std::nullopt);
    chain->setupThumbnailObservers();
    return chain;
}

std::shared_ptr<Chain> Chain::createWithEffects(EffectList effects, std::optional<OpaqueStoredForm> pointFields) {
    std::string name = effects.empty() || !effects.front() ? "FX Bus" : effects.front()->name();
    auto chain = std::make_shared<Chain>(Token{}, std::move(effects), std::move(name), std::move(pointFields));
    chain->setupThumbnailObservers();
    return chain;
}

Chain::Chain(Token, EffectList effects, std::string initialName, std::optional<OpaqueStoredForm> storedPointFields)
    : pointFields(std::move(storedPointFields)), trigger(makeTrigger(nullptr)) {
    name = std::move(initialName);
    videoEffects = effects;
    // Not yet visible to the render thread: the copy is assigned plainly.
    cachedHasLiveSource_ = holdsLiveInput(effects);
    cachedVideoEffects_ = std::move(effects);
    auto manager = ChainStateSnapshotManager::create();
    stateSnapshotManager = manager;
    renderStateSnapshotManager_.store(std::move(manager));
    installRenderCopies();
}

Chain::~Chain() = default;

template <class Write>
void Chain::mirror(Write write) {
    renderMutexWrite([weak = weak_from_this(), write = std::move(write)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        write(*self);
        // Whatever the write displaced, and the chain itself, are released on the main queue.
        MainQueue::async([self = std::move(self)] {});
    });
}

void Chain::installRenderCopies() {
    auto& subscriptions = renderCopySubscriptions_;
    subscriptions.push_back(videoEffects.sink(
        [this](const EffectList& value) { performRenderSafeMutation(value, RenderList::videoEffects); }));
    subscriptions.push_back(preFeedback.sink(
        [this](const EffectList& value) { performRenderSafeMutation(value, RenderList::preFeedback); }));
    subscriptions.push_back(postFeedback.sink(
        [this](const EffectList& value) { performRenderSafeMutation(value, RenderList::postFeedback); }));
    subscriptions.push_back(isFeedback.sink([this](bool value) {
        mirror([value](Chain& self) { self.cachedIsFeedback_ = value; });
    }));
    subscriptions.push_back(isExpanded.sink([this](bool value) {
        mirror([value](Chain& self) { self.cachedIsExpanded_ = value; });
    }));
    subscriptions.push_back(macros.sink([this](const MacroList& value) {
        mirror([value](Chain& self) {
            MacroList old = std::exchange(self.cachedMacros_, value);
            self.macroMappingsDirty_ = true;
            MainQueue::async([old = std::move(old)] {});
        });
    }));
    subscriptions.push_back(laserOscillator.sink([this](const std::shared_ptr<OpaqueStoredForm>& value) {
        mirror([value](Chain& self) {
            MainQueue::async([old = std::exchange(self.cachedLaserOscillator_, value)] {});
        });
    }));
    subscriptions.push_back(geometryGenerator.sink([this](const std::shared_ptr<OpaqueStoredForm>& value) {
        mirror([value](Chain& self) {
            MainQueue::async([old = std::exchange(self.cachedGeometryGenerator_, value)] {});
        });
    }));
    subscriptions.push_back(scene3DObjects.sink([this](const ObjectList& value) {
        mirror([value](Chain& self) {
            MainQueue::async([old = std::exchange(self.cachedScene3DObjects_, value)] {});
        });
    }));
    subscriptions.push_back(worldBinding.sink([this](const std::optional<ChainWorldBinding>& value) {
        mirror([value](Chain& self) { self.cachedWorldBinding_ = value; });
    }));
    subscriptions.push_back(
        isEnabled.sink([this](bool value) { cachedIsEnabled_.store(value, std::memory_order_relaxed); }));
    subscriptions.push_back(
        stateSnapshotManager.sink([this](const std::shared_ptr<ChainStateSnapshotManager>& value) {
            renderStateSnapshotManager_.store(value);
        }));
    subscriptions.push_back(frozenState.sink(
        [this](const std::shared_ptr<const ChainFrozenState>& value) { renderFrozenState_.store(value); }));
}

std::shared_ptr<ChainStateSnapshotManager> Chain::renderStateSnapshotManager() const {
    return renderStateSnapshotManager_.load();
}

std::shared_ptr<const ChainFrozenState> Chain::renderFrozenState() const { return renderFrozenState_.load(); }

void Chain::setCachedVideoEffects(EffectList effects) {
    cachedVideoEffects_ = std::move(effects);
    macroMappingsDirty_ = true;
    cachedHasLiveSource_ = holdsLiveInput(cachedVideoEffects_);
}

void Chain::performRenderSafeMutation(EffectList value, RenderList target) {
    renderMutexWrite([weak = weak_from_this(), value = std::move(value), target]() mutable {
        auto self = weak.lock();
        if (!self) {
            MainQueue::async([value = std::move(value)] {});
            return;
        }
        EffectList old;
        switch (target) {
            case RenderList::videoEffects:
                old = std::move(self->cachedVideoEffects_);
                self->setCachedVideoEffects(std::move(value));
                break;
            case RenderList::preFeedback: old = std::exchange(self->cachedPreFeedback_, std::move(value)); break;
            case RenderList::postFeedback: old = std::exchange(self->cachedPostFeedback_, std::move(value)); break;
        }
        MainQueue::async([old = std::move(old), self = std::move(self)] {});
    });
}

void Chain::updateParameters(Track* track, Project* project) {
    updateParameters(track, project, VisitedChains());
}

void Chain::updateParameters(Track* track, Project* project, const VisitedChains& visited) {
    if (visited.contains(id)) return;
    const VisitedChains path(visited, id);
    scanMacroAssignments();
    for (const auto& macro : cachedMacros_)
        if (macro && macro->renderValue()) macro->renderValue()->updateForFrame(track, project, nullptr);
    for (const auto& slot : cachedVideoEffects_)
        if (slot) slot->updateRenderValues(track, project, this, path);
    // A chain that is not a feedback chain leaves its feedback lists' values as they are.
    if (cachedIsFeedback_) {
        for (const auto& slot : cachedPreFeedback_)
            if (slot) slot->updateRenderValues(track, project, this, path);
        for (const auto& slot : cachedPostFeedback_)
            if (slot) slot->updateRenderValues(track, project, this, path);
    }

    auto manager = renderStateSnapshotManager();
    if (!manager) return;
    manager->autoPlayChain.store(weak_from_this());

    // A later slot firing in the same frame wins over an earlier one.
    const std::vector<ChainStateSnapshotManager::Slot>& slots = manager->cachedSlots();
    std::optional<int64_t> fired;
    for (size_t index = 0; index < slots.size(); ++index) {
        const auto& snapshot = slots[index];
        if (!snapshot) continue;
        const auto& slotTrigger = snapshot->trigger();
        slotTrigger->updateForFrame(nullptr, project);
        bool value = slotTrigger->cachedRenderValue();
        if (value == snapshot->lastTriggerState()) continue;
        snapshot->setLastTriggerState(value);
        if (value) fired = static_cast<int64_t>(index);
    }
    // A bank trigger wins over a fired slot.
    if (auto request = manager->switchEvaluator()->evaluateTriggers(*manager, project))
        manager->handleSwitchRequest(*request, *this, slots);
    else if (fired)
        manager->handleSwitchRequest(SlotSwitchRequest::slot(*fired), *this, slots);

    const auto& player = manager->autoPlayer();
    if (project && player->isTimeActive()) player->updateStep(project->time().continousTime);
    manager->advanceFade(*this);
}

std::vector<ParameterIndexEntry> Chain::snapshotIndexEntries() const {
    return ChainSnapshotSources::snapshotIndexEntries(*this, ChainSnapshotSources::objectsOf(*this));
}

std::vector<std::shared_ptr<const SnapshotDiscreteProviding>> Chain::snapshotDiscreteProviders() const {
    return ChainSnapshotSources::snapshotDiscreteProviders(*this, ChainSnapshotSources::objectsOf(*this));
}

std::vector<SnapshotToggle> Chain::snapshotToggles() const {
    return ChainSnapshotSources::snapshotToggles(*this, ChainSnapshotSources::objectsOf(*this));
}

std::vector<SnapshotChoice> Chain::snapshotChoices() const {
    return ChainSnapshotSources::snapshotChoices(*this, ChainSnapshotSources::objectsOf(*this));
}

std::function<bool(const std::string&)> Chain::snapshotChoiceAppliesAtStart(
    const std::set<std::string>& keysOn) const {
    return ChainSnapshotSources::snapshotChoiceAppliesAtStart(*this, ChainSnapshotSources::objectsOf(*this), keysOn);
}

std::vector<SnapshotToggle> Chain::unsavedSnapshotToggles(const std::set<std::string>& storedKeys) const {
    return ChainSnapshotSources::unsavedSnapshotToggles(*this, ChainSnapshotSources::objectsOf(*this), storedKeys);
}

std::vector<SnapshotFadeSwitch> Chain::snapshotFadeSwitches() const {
    return ChainSnapshotSources::snapshotFadeSwitches(*this, ChainSnapshotSources::objectsOf(*this));
}

std::vector<SnapshotHeldSection> Chain::snapshotHeldSections() const {
    return ChainSnapshotSources::snapshotHeldSections(*this, ChainSnapshotSources::objectsOf(*this));
}

const Chain::EffectList& Chain::publishedList(RenderList list) const {
    switch (list) {
        case RenderList::preFeedback: return preFeedback.get();
        case RenderList::postFeedback: return postFeedback.get();
        case RenderList::videoEffects: break;
    }
    return videoEffects.get();
}

std::shared_ptr<Chain> Chain::chainContainingEffect(const UUID& effectId) {
    ChainWalkStep<chainwalk::Lookup> step(id);
    if (!step) return nullptr;
    for (const EffectList* list : {&videoEffects.get(), &preFeedback.get(), &postFeedback.get()}) {
        for (const auto& slot : *list)
            if (slot && slot->id == effectId) return shared_from_this();
        for (const auto& slot : *list) {
            if (!slot) continue;
            if (auto nested = slot->renderer.get().nestedChain())
                if (auto found = nested->chainContainingEffect(effectId)) return found;
        }
    }
    return nullptr;
}

Track::Mods Chain::effectUsageFlags() const {
    Track::Mods mods = Track::modsForEffects(videoEffects.get());
    mods.formUnion(Track::modsForEffects(postFeedback.get()));
    mods.feedback = isFeedback.get();
    return mods;
}

bool Chain::hasContent() const {
    return !videoEffects->empty() || !scene3DObjects->empty() || laserOscillator.get() || geometryGenerator.get();
}

void Chain::ensureGenerator(TrackType trackType) {
    // A generator made here starts from its defaults: an empty stored object.
    if (trackType == TrackType::geometry && !geometryGenerator.get())
        geometryGenerator = std::make_shared<OpaqueStoredForm>();
    else if (trackType == TrackType::laser && !laserOscillator.get())
        laserOscillator = std::make_shared<OpaqueStoredForm>();
}

void Chain::start() {
    if (isRunning_) return;
    ChainWalkStep<chainwalk::Start> step(id);
    if (!step) return;
    for (const auto& slot : runningList())
        if (slot) slot->start();
    isRunning_ = true;
}

void Chain::stop() {
    ChainWalkStep<chainwalk::Stop> step(id);
    if (!step) return;
    isRunning_ = false;
    for (const auto& slot : runningList())
        if (slot) slot->stop();
}

const Chain::EffectList& Chain::runningList() const {
    // A track switches chains on the render side: there only the render copy may be read.
    return MainQueue::isMainThread() ? videoEffects.get() : cachedVideoEffects_;
}

void Chain::tearDown() {
    ChainWalkStep<chainwalk::TearDown> step(id);
    if (!step) return;
    for (const EffectList* list : {&videoEffects.get(), &preFeedback.get(), &postFeedback.get()})
        for (const auto& slot : EffectList(*list))
            if (slot) slot->tearDown();
}

void Chain::releaseShaderScenes() {
    ChainWalkStep<chainwalk::ReleaseScenes> step(id);
    if (!step) return;
    for (const EffectList* list : {&videoEffects.get(), &preFeedback.get(), &postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) slot->releaseShaderScenes();
}

void Chain::setupThumbnailObservers() {
    thumbnailCancellables_.clear();
    std::weak_ptr<Chain> weak = weak_from_this();
    // A key of this installation alone, so that no other chain's burst cancels this one.
    std::string key = "chain.thumbnail." + UUID::random().uuidString();
    auto observe = [weak](std::string debounceKey) {
        return [weak, debounceKey = std::move(debounceKey)](const EffectList&) {
            auto debounce = [weak, debounceKey] {
                KeyedDebouncer::shared().debounce(debounceKey, 0.5, [weak] {
                    if (auto self = weak.lock()) self->requestThumbnail();
                });
            };
            // The debouncer lives on the main thread; a chain read elsewhere asks from there.
            if (MainQueue::isMainThread())
                debounce();
            else
                MainQueue::async(std::move(debounce));
        };
    };
    thumbnailCancellables_.push_back(videoEffects.sink(observe(key + ".videoEffects")));
    thumbnailCancellables_.push_back(postFeedback.sink(observe(key + ".postFeedback")));
}

void Chain::requestThumbnail() { ChainThumbnailManager::shared().request(id); }

void Chain::reinstallThumbnailObservers() {
    thumbnailCancellables_.clear();
    setupThumbnailObservers();
}

void Chain::regenerateIDs() {
    ChainWalkStep<chainwalk::RegenerateIds> step(id);
    if (!step) return;
    trigger->replaceId(UUID::random());
    for (const EffectList* list : {&videoEffects.get(), &preFeedback.get(), &postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) slot->regenerateIDs();
    std::map<UUID, UUID> objectIds;
    for (const auto& object : scene3DObjects.get()) {
        std::optional<UUID> old = object->identifier();
        std::map<UUID, UUID> inner;
        object->refreshIdentifiers(inner);
        std::optional<UUID> fresh = object->identifier();
        if (old && fresh) objectIds.emplace(*old, *fresh);
    }
    // References between objects (shape and line objects in their operator stacks) follow.
    for (const auto& object : scene3DObjects.get()) object->rewriteReferences(objectIds);
    if (scene3DCamera) scene3DCamera->setIdentifier(UUID::random());
    if (const auto& operators = pendingPointOperators.get()) {
        std::map<UUID, UUID> replacements;
        operators->refreshIdentifiers(replacements);
    }
    for (const auto& macro : macros.get()) macro->id = UUID::random();
    reassignParameterIds();
    // Renewed last: the walk knows the chain on its path by the id it had.
    id = UUID::random();
    if (pointFields) {
        std::map<UUID, UUID> replacements;
        pointFields->refreshIdentifiers(replacements);
    }
}

void Chain::reassignParameterIds() {
    for (const ParameterIndexEntry& entry : ChainIndexEntries::entries(*this, ""))
        if (entry.reassignId) entry.reassignId();
}

// MARK: edits

namespace {

// "<verb> N Effect" with a plural "s" as each caller words it.
std::string countedEffects(const char* verb, size_t count, bool plural) {
    return std::string(verb) + " " + std::to_string(count) + " Effect" + (plural ? "s" : "");
}

ptrdiff_t offset(size_t index) { return static_cast<ptrdiff_t>(index); }

}  // namespace

// Through nested slots and chains, at any depth. With `cyclesCount` a cycle already on the way
// answers true as well, so that no slot that holds itself is taken in either.
bool Chain::slotReaches(const VideoEffect& slot, const UUID& chainId, bool cyclesCount) {
    ChainWalkStep<chainwalk::Reach> step(slot.id);
    if (!step) return cyclesCount && step.revisits();
    const ISFRenderWrapper& renderer = slot.renderer.get();
    if (auto nested = renderer.nestedEffect()) return slotReaches(*nested, chainId, cyclesCount);
    if (auto nested = renderer.nestedChain())
        return nested->id == chainId || listsReach(*nested, chainId, cyclesCount);
    return false;
}

bool Chain::listsReach(const Chain& chain, const UUID& chainId, bool cyclesCount) {
    ChainWalkStep<chainwalk::Reach> step(chain.id);
    if (!step) return cyclesCount && step.revisits();
    for (const EffectList* list : {&chain.videoEffects.get(), &chain.preFeedback.get(), &chain.postFeedback.get()})
        for (const auto& slot : *list)
            if (slot && slotReaches(*slot, chainId, cyclesCount)) return true;
    return false;
}

void Chain::setList(RenderList list, EffectList effects) {
    switch (list) {
        case RenderList::videoEffects: videoEffects = std::move(effects); break;
        case RenderList::preFeedback: preFeedback = std::move(effects); break;
        case RenderList::postFeedback: postFeedback = std::move(effects); break;
    }
}

void Chain::insertEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd, UndoManager* undoManager) {
    if (!slot || refusesSlot(slot)) return;
    size_t count = videoEffects->size();
    bool wasEmpty = count == 0;
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Add Effect", [chain = shared_from_this(), slot, undoManager] { chain->removeEffect(slot, undoManager); },
            undoManager, this);
    }
    // Clamped when the step runs, so that insertions issued in one turn (a preset, the undo of
    // a multiple removal) land at their own indexes and in call order.
    size_t at = atEnd ? SIZE_MAX : static_cast<size_t>(std::max<int64_t>(index, 0));
    MainQueue::async([chain = shared_from_this(), slot = std::move(slot), at, wasEmpty] {
        chain->completeEffectInsertion(slot, at, wasEmpty);
    });
}

void Chain::completeEffectInsertion(std::shared_ptr<VideoEffect> slot, size_t index, bool wasEmpty) {
    // The chain may have been nested in the slot since the insertion was asked for.
    if (!slot || refusesSlot(slot)) return;
    auto track = parentTrack.lock();
    if (track && !track->trackType.get()) track->applyTrackType(slot->suggestedTrackType());
    insertEffectInList(RenderList::videoEffects, slot, std::min(index, videoEffects->size()));
    slot->start();
    if (wasEmpty) {
        name = slot->name();
        if (track && track->hasDefaultName()) track->name = shortEffectName(slot->name());
        AnalyticsManager::shared().track(
            AnalyticsEvent::effectAdded(slot->name(), slot->renderType == EffectType::effect ? "effect" : "layer"));
    }
}

void Chain::insertPreFeedbackEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd,
                                    UndoManager* undoManager) {
    insertFeedbackEffect(RenderList::preFeedback, std::move(slot), index, atEnd, undoManager);
}

void Chain::insertPostFeedbackEffect(std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd,
                                     UndoManager* undoManager) {
    insertFeedbackEffect(RenderList::postFeedback, std::move(slot), index, atEnd, undoManager);
}

void Chain::insertFeedbackEffect(RenderList list, std::shared_ptr<VideoEffect> slot, int64_t index, bool atEnd,
                                 UndoManager* undoManager) {
    if (!slot || refusesSlot(slot)) return;
    size_t count = publishedList(list).size();
    if (atEnd) index = static_cast<int64_t>(count);
    size_t at = std::min(count, static_cast<size_t>(std::max<int64_t>(index, 0)));
    if (undoManager) {
        const char* actionName =
            list == RenderList::preFeedback ? "Add Pre-Feedback Effect" : "Add Post-Feedback Effect";
        UndoManager::registerUndoAction(
            actionName,
            [chain = shared_from_this(), slot, list, undoManager] {
                chain->removeFeedbackEffect(list, slot, undoManager);
            },
            undoManager, this);
    }
    insertEffectInList(list, slot, at);
    slot->start();
    AnalyticsManager::shared().track(
        AnalyticsEvent::effectAdded(slot->name(), list == RenderList::preFeedback ? "pre-feedback" : "post-feedback"));
}

void Chain::removePreFeedbackEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager) {
    removeFeedbackEffect(RenderList::preFeedback, slot, undoManager);
}

void Chain::removePostFeedbackEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager) {
    removeFeedbackEffect(RenderList::postFeedback, slot, undoManager);
}

void Chain::removeFeedbackEffect(RenderList list, const std::shared_ptr<VideoEffect>& slot,
                                 UndoManager* undoManager) {
    if (!slot) return;
    const EffectList& effects = publishedList(list);
    auto found = std::find_if(effects.begin(), effects.end(),
                              [&slot](const auto& candidate) { return candidate && candidate->id == slot->id; });
    if (found == effects.end()) return;
    auto index = static_cast<int64_t>(found - effects.begin());
    auto removed = *found;
    if (undoManager) {
        const char* actionName =
            list == RenderList::preFeedback ? "Remove Pre-Feedback Effect" : "Remove Post-Feedback Effect";
        UndoManager::registerUndoAction(
            actionName,
            [chain = shared_from_this(), removed, list, index, undoManager] {
                chain->insertFeedbackEffect(list, removed, index, false, undoManager);
            },
            undoManager, this);
    }
    removeEffectFromList(list, removed);
    removed->stop();
    releaseRemovedEffect(removed);
}

void Chain::removeEffect(const std::shared_ptr<VideoEffect>& slot, UndoManager* undoManager) {
    if (!slot) return;
    for (RenderList list : {RenderList::videoEffects, RenderList::preFeedback, RenderList::postFeedback}) {
        const EffectList& effects = publishedList(list);
        auto found = std::find_if(effects.begin(), effects.end(),
                                  [&slot](const auto& candidate) { return candidate && candidate->id == slot->id; });
        if (found == effects.end()) continue;
        auto removed = *found;
        auto index = static_cast<size_t>(found - effects.begin());
        if (undoManager) {
            UndoManager::registerUndoAction(
                "Remove Effect",
                [chain = shared_from_this(), removed, list, index, undoManager] {
                    if (list == RenderList::videoEffects) {
                        chain->insertEffect(removed, static_cast<int64_t>(index), false, undoManager);
                        return;
                    }
                    chain->insertEffectInListClamped(list, removed, index);
                    // Kept so that a feedback removal can be redone like a main-list one.
                    UndoManager::registerUndoAction(
                        "", [chain, removed, undoManager] { chain->removeEffect(removed, undoManager); }, undoManager,
                        chain.get());
                },
                undoManager, this);
        }
        removeEffectFromList(list, removed);
        removed->stop();
        releaseRemovedEffect(removed);
        return;
    }
}

void Chain::removeEffects(const EffectList& slots, UndoManager* undoManager) {
    std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>> pairs;
    const EffectList& effects = videoEffects.get();
    for (const auto& slot : slots) {
        if (!slot) continue;
        auto found = std::find_if(effects.begin(), effects.end(),
                                  [&slot](const auto& candidate) { return candidate && candidate->id == slot->id; });
        if (found != effects.end()) pairs.emplace_back(static_cast<size_t>(found - effects.begin()), *found);
    }
    pairs = removalOrder(std::move(pairs));
    if (pairs.empty()) return;
    if (undoManager) {
        std::string actionName = countedEffects("Remove", pairs.size(), pairs.size() != 1);
        UndoManager::registerUndoAction(
            actionName,
            [chain = shared_from_this(), pairs, undoManager, actionName, slots] {
                // Smallest index first, so that each lands where it was.
                for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair)
                    chain->insertEffect(pair->second, static_cast<int64_t>(pair->first), false, nullptr);
                UndoManager::registerUndoAction(
                    actionName, [chain, slots, undoManager] { chain->removeEffects(slots, undoManager); },
                    undoManager, chain.get());
            },
            undoManager, this);
    }
    removeEffectsAtIndexes(pairs);
    for (const auto& pair : pairs) {
        pair.second->stop();
        releaseRemovedEffect(pair.second);
    }
}

void Chain::pasteEffects(const EffectList& slots, std::optional<int64_t> index, UndoManager* undoManager) {
    EffectList pasted;
    for (const auto& slot : withoutRefusedSlots(slots))
        if (slot) pasted.push_back(slot);
    if (pasted.empty()) return;
    size_t count = videoEffects->size();
    size_t at = index ? std::min(count, static_cast<size_t>(std::max<int64_t>(*index, 0))) : count;
    if (undoManager) {
        UndoManager::registerUndoAction(
            countedEffects("Add", pasted.size(), pasted.size() >= 2),
            [chain = shared_from_this(), pasted, undoManager] { chain->removeEffects(pasted, undoManager); },
            undoManager, this);
    }
    insertEffects(pasted, at);
}

void Chain::moveEffect(int64_t from, int64_t to, UndoManager* undoManager) {
    auto count = static_cast<int64_t>(videoEffects->size());
    if (from < 0 || from >= count) return;
    to = std::clamp<int64_t>(to, 0, count - 1);
    if (from == to) return;
    size_t destination = static_cast<size_t>(from < to ? to + 1 : to);
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Move Effect",
            [chain = shared_from_this(), from, to, undoManager] { chain->moveEffect(to, from, undoManager); },
            undoManager, this);
    }
    moveEffectOffsets(static_cast<size_t>(from), destination);
}

void Chain::reorderEffect(const std::shared_ptr<VideoEffect>& slot, int64_t target, UndoManager* undoManager) {
    if (!slot) return;
    const EffectList& effects = videoEffects.get();
    auto found = std::find_if(effects.begin(), effects.end(),
                              [&slot](const auto& candidate) { return candidate && candidate->id == slot->id; });
    if (found == effects.end()) return;
    auto index = static_cast<int64_t>(found - effects.begin());
    if (index == target) return;
    auto moved = *found;
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Reorder Effect",
            [chain = shared_from_this(), moved, index, undoManager] { chain->reorderEffect(moved, index, undoManager); },
            undoManager, this);
    }
    EffectList list = effects;
    list.erase(list.begin() + offset(static_cast<size_t>(index)));
    videoEffects = list;
    size_t at = std::min(list.size(), static_cast<size_t>(std::max<int64_t>(target, 0)));
    list.insert(list.begin() + offset(at), std::move(moved));
    videoEffects = std::move(list);
}

void Chain::groupEffects(const EffectList& selected, std::shared_ptr<VideoEffect> groupSlot,
                         UndoManager* undoManager) {
    if (!groupSlot || refusesSlot(groupSlot)) return;
    std::set<UUID> selectedIds;
    for (const auto& slot : selected)
        if (slot) selectedIds.insert(slot->id);
    const EffectList& effects = videoEffects.get();
    auto first = std::find_if(effects.begin(), effects.end(),
                              [&](const auto& slot) { return slot && selectedIds.contains(slot->id); });
    if (first == effects.end()) return;
    auto index = static_cast<size_t>(first - effects.begin());
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Group Effects",
            [chain = shared_from_this(), groupSlot, selected, index, undoManager] {
                chain->ungroupEffect(groupSlot, selected, static_cast<int64_t>(index), undoManager);
            },
            undoManager, this);
    }
    replaceEffectsWithGroup(selected, groupSlot, index);
}

void Chain::ungroupEffect(std::shared_ptr<VideoEffect> groupSlot, EffectList slots, int64_t index,
                          UndoManager* undoManager) {
    if (!groupSlot || !groupSlot->renderer.get().nestedChain()) return;
    if (undoManager) {
        UndoManager::registerUndoAction(
            "Ungroup Effects",
            [chain = shared_from_this(), groupSlot, slots, undoManager] {
                chain->groupEffects(slots, groupSlot, undoManager);
            },
            undoManager, this);
    }
    replaceGroupWithEffects(groupSlot, slots, static_cast<size_t>(std::max<int64_t>(index, 0)));
}

void Chain::ungroupEffect(const std::shared_ptr<VideoEffect>& groupSlot, UndoManager* undoManager) {
    if (!groupSlot) return;
    auto nested = groupSlot->renderer.get().nestedChain();
    if (!nested) return;
    const EffectList& effects = videoEffects.get();
    auto found = std::find_if(effects.begin(), effects.end(),
                              [&](const auto& slot) { return slot && slot->id == groupSlot->id; });
    if (found == effects.end()) return;
    ungroupEffect(groupSlot, nested->videoEffects.get(), found - effects.begin(), undoManager);
}

bool Chain::containsChain(const UUID& chainId) const { return listsReach(*this, chainId, false); }

bool Chain::refusesSlot(const std::shared_ptr<VideoEffect>& slot) const {
    if (!slot || !slotReaches(*slot, id, true)) return false;
    logf("[CHAIN] chain %s: refused slot %s, which holds the chain or itself", id.uuidString().c_str(),
         slot->id.uuidString().c_str());
    return true;
}

Chain::EffectList Chain::withoutRefusedSlots(const EffectList& slots) const {
    EffectList kept;
    kept.reserve(slots.size());
    for (const auto& slot : slots)
        if (!refusesSlot(slot)) kept.push_back(slot);
    return kept;
}

void Chain::adoptMacros(const Chain& other) {
    if (!macros->empty() || other.macros->empty()) return;
    macros = other.macros.get();
    enabledMacroCount = other.enabledMacroCount.get();
}

void Chain::mergeChain(const Chain& other, bool intoPostFeedback, std::optional<int64_t> index) {
    const EffectList incoming = withoutRefusedSlots(other.videoEffects.get());
    RenderList target = intoPostFeedback ? RenderList::postFeedback : RenderList::videoEffects;
    EffectList list = publishedList(target);
    bool wasEmpty = list.empty();
    size_t at = index ? std::min(list.size(), static_cast<size_t>(std::max<int64_t>(*index, 0))) : list.size();
    list.insert(list.begin() + offset(at), incoming.begin(), incoming.end());
    setList(target, std::move(list));
    if (!intoPostFeedback && wasEmpty) name = other.name.get();
    EffectList post = postFeedback.get();
    const EffectList incomingPost = withoutRefusedSlots(other.postFeedback.get());
    post.insert(post.end(), incomingPost.begin(), incomingPost.end());
    postFeedback = std::move(post);
    adoptMacros(other);
}

int64_t Chain::appendChainPreset(const Chain& preset, UndoManager* undoManager) {
    const size_t start = videoEffects->size();
    const EffectList incoming = preset.videoEffects.get();
    for (size_t k = 0; k < incoming.size(); ++k)
        insertEffect(incoming[k], static_cast<int64_t>(start + k), false, undoManager);
    EffectList post = postFeedback.get();
    const EffectList incomingPost = withoutRefusedSlots(preset.postFeedback.get());
    post.insert(post.end(), incomingPost.begin(), incomingPost.end());
    postFeedback = std::move(post);
    adoptMacros(preset);
    if (start == 0) {
        name = preset.name.get();
        // The insertions into the empty chain name it after their effect when they complete;
        // the preset's name is put back after them.
        if (!incoming.empty())
            MainQueue::async([weak = weak_from_this(), presetName = preset.name.get()] {
                if (auto self = weak.lock()) self->name = presetName;
            });
    }
    return static_cast<int64_t>(start + incoming.size());
}

void Chain::releaseRemovedEffect(std::shared_ptr<VideoEffect> slot) {
    if (!slot) return;
    renderQueue().async([slot = std::move(slot)]() mutable {
        slot->releaseShaderScenes();
        MainQueue::async([slot = std::move(slot)] {});
    });
}

bool Chain::moveScene3DObject(const UUID& objectId, int64_t target, UndoManager* undoManager) {
    const ObjectList& objects = scene3DObjects.get();
    auto found = std::find_if(objects.begin(), objects.end(), [&](const auto& object) {
        return object && object->identifier() == objectId;
    });
    if (found == objects.end()) return false;
    auto index = static_cast<int64_t>(found - objects.begin());
    int64_t clamped = std::clamp<int64_t>(target, 0, static_cast<int64_t>(objects.size()) - 1);
    if (clamped == index) return true;
    if (undoManager) {
        const nlohmann::json& stored = (*found)->json();
        auto storedName = stored.find("name");
        std::string objectName =
            storedName != stored.end() && storedName->is_string() ? storedName->get<std::string>() : std::string();
        UndoManager::registerUndoAction(
            "Move " + objectName,
            [weak = weak_from_this(), objectId, index, undoManager] {
                if (auto self = weak.lock()) self->moveScene3DObject(objectId, index, undoManager);
            },
            undoManager, this);
    }
    ObjectList list = objects;
    auto moved = list[static_cast<size_t>(index)];
    list.erase(list.begin() + offset(static_cast<size_t>(index)));
    list.insert(list.begin() + offset(static_cast<size_t>(clamped)), std::move(moved));
    scene3DObjects = std::move(list);
    return true;
}

// MARK: list primitives

void Chain::insertEffectInList(RenderList list, std::shared_ptr<VideoEffect> slot, size_t index) {
    if (refusesSlot(slot)) return;
    EffectList effects = publishedList(list);
    index = std::min(index, effects.size());
    effects.insert(effects.begin() + offset(index), std::move(slot));
    setList(list, std::move(effects));
}

void Chain::insertEffectInListClamped(RenderList list, std::shared_ptr<VideoEffect> slot, size_t index) {
    insertEffectInList(list, std::move(slot), index);
}

void Chain::removeEffectFromList(RenderList list, const std::shared_ptr<VideoEffect>& slot) {
    if (!slot) return;
    EffectList effects = publishedList(list);
    const UUID removedId = slot->id;
    std::erase_if(effects, [&](const auto& candidate) { return candidate && candidate->id == removedId; });
    setList(list, std::move(effects));
}

void Chain::moveEffectOffsets(size_t from, size_t to) {
    EffectList effects = videoEffects.get();
    if (from >= effects.size()) return;
    to = std::min(to, effects.size());
    auto moved = effects[from];
    effects.erase(effects.begin() + offset(from));
    if (to > from) --to;
    effects.insert(effects.begin() + offset(to), std::move(moved));
    videoEffects = std::move(effects);
}

void Chain::insertEffects(const EffectList& slots, size_t index) {
    for (size_t k = 0; k < slots.size(); ++k) insertEffectInList(RenderList::videoEffects, slots[k], index + k);
}

void Chain::removeEffectsAtIndexes(const std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>>& entries) {
    for (const auto& entry : entries) {
        EffectList effects = videoEffects.get();
        if (entry.first >= effects.size()) continue;
        effects.erase(effects.begin() + offset(entry.first));
        videoEffects = std::move(effects);
    }
}

void Chain::replaceEffectsWithGroup(const EffectList& selected, const std::shared_ptr<VideoEffect>& groupSlot,
                                   size_t index) {
    if (refusesSlot(groupSlot)) return;
    EffectList effects = videoEffects.get();
    std::set<UUID> grouped;
    for (const auto& slot : selected)
        if (slot) grouped.insert(slot->id);
    std::erase_if(effects, [&](const auto& slot) { return slot && grouped.contains(slot->id); });
    index = std::min(index, effects.size());
    effects.insert(effects.begin() + offset(index), groupSlot);
    videoEffects = std::move(effects);
}

void Chain::replaceGroupWithEffects(const std::shared_ptr<VideoEffect>& groupSlot, const EffectList& slots,
                                   size_t index) {
    EffectList effects = videoEffects.get();
    auto found = std::find_if(effects.begin(), effects.end(),
                              [&](const auto& slot) { return slot && slot->id == groupSlot->id; });
    if (found != effects.end()) effects.erase(found);
    index = std::min(index, effects.size());
    const EffectList kept = withoutRefusedSlots(slots);
    effects.insert(effects.begin() + offset(index), kept.begin(), kept.end());
    videoEffects = std::move(effects);
}

void Chain::foldAllEffects() {
    for (const EffectList* list : {&preFeedback.get(), &videoEffects.get(), &postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) slot->isFolded = true;
}

void Chain::setEnabled(bool enabled, UndoManager* undoManager) {
    if (isEnabled.get() == enabled) return;
    if (undoManager) {
        UndoManager::registerUndoAction(
            enabled ? "Enable Chain" : "Disable Chain",
            [chain = shared_from_this(), enabled, undoManager] { chain->setEnabled(!enabled, undoManager); },
            undoManager, this);
    }
    isEnabled = enabled;
}

bool Chain::resetToSavedState(UndoManager* undoManager) {
    if (!savedState) return false;
    std::shared_ptr<Chain> saved;
    try {
        saved = decodeFromBytes<std::shared_ptr<Chain>>(*savedState);
    } catch (const DecodingError&) {
        return false;
    }
    std::optional<std::string> before;
    try {
        before = encodeToBytes(*this);
    } catch (const EncodingError&) {
    }
    applyState(*saved);
    reinstallThumbnailObservers();
    requestThumbnail();
    if (undoManager && before) registerRestore(undoManager, std::move(*before), 0);
    return true;
}

void Chain::registerRestore(UndoManager* undoManager, std::string beforeState, int generation) {
    UndoManager::registerUndoAction(
        "Reset Chain to Saved State",
        [weak = weak_from_this(), beforeState = std::move(beforeState), undoManager, generation] {
            if (auto self = weak.lock()) self->restoreEncodedState(beforeState, undoManager, generation);
        },
        undoManager, this);
}

void Chain::restoreEncodedState(const std::string& data, UndoManager* undoManager, int generation) {
    // Five restores per reset end the alternation.
    if (generation + 1 > 5) return;
    std::shared_ptr<Chain> stored;
    try {
        stored = decodeFromBytes<std::shared_ptr<Chain>>(data);
    } catch (const DecodingError&) {
        return;
    }
    std::optional<std::string> before;
    try {
        before = encodeToBytes(*this);
    } catch (const EncodingError&) {
    }
    applyState(*stored);
    reinstallThumbnailObservers();
    requestThumbnail();
    if (undoManager && before) registerRestore(undoManager, std::move(*before), generation + 1);
}

void Chain::applyState(const Chain& source) {
    name = source.name.get();
    videoEffects = source.videoEffects.get();
    preFeedback = source.preFeedback.get();
    postFeedback = source.postFeedback.get();
    isFeedback = source.isFeedback.get();
    isLayer = source.isLayer.get();
    sourceList = source.sourceList.get();
    isExpanded = source.isExpanded.get();
    isEnabled = source.isEnabled.get();
    isFolded = source.isFolded.get();
    // trackId is kept: it names the track that holds this chain, and a saved state has none.
    sourcePresetId = source.sourcePresetId;
    macros = source.macros.get();
    enabledMacroCount = source.enabledMacroCount.get();
    laserOscillator = source.laserOscillator.get();
    geometryGenerator = source.geometryGenerator.get();
    pendingWorldSeed = source.pendingWorldSeed;
    track3DEnvironment = source.track3DEnvironment;
    scene3DObjects = source.scene3DObjects.get();
    scene3DCamera = source.scene3DCamera;
    worldBinding = source.worldBinding.get();
    pointFields = source.pointFields;
    pendingPointOperators = source.pendingPointOperators.get();
    stateSnapshotManager = source.stateSnapshotManager.get();
    sectionLayoutVersion = source.sectionLayoutVersion.get();
    frozenState = source.frozenState.get();
}

std::string Chain::shortEffectName(std::string_view text) {
    static const std::set<std::string_view> dropped{"Effect", "Generator", "Shader", "Filter", "ISF", "Layer", "The"};
    std::vector<std::string_view> words;
    size_t position = 0;
    // Runs of white space separate words; they make no empty words.
    while (position < text.size() && words.size() < 2) {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) ++position;
        size_t start = position;
        while (position < text.size() && !std::isspace(static_cast<unsigned char>(text[position]))) ++position;
        std::string_view word = text.substr(start, position - start);
        if (!word.empty() && !dropped.contains(word)) words.push_back(word);
    }
    if (words.empty()) return std::string(text);
    std::string result(words.front());
    if (words.size() > 1) result.append(" ").append(words[1]);
    return result;
}

std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>> Chain::removalOrder(
    std::vector<std::pair<size_t, std::shared_ptr<VideoEffect>>> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return entries;
}

// MARK: snapshot keys

void Chain::remapSnapshotKeys(const Chain& original, Chain& copy) {
    std::vector<ParameterIndexEntry> before = ChainIndexEntries::entries(original, "");
    std::vector<ParameterIndexEntry> after = ChainIndexEntries::entries(copy, "");
    if (before.size() != after.size()) {
        logLine("[SNAP3D-DEBUG-REMAP] walk mismatch original=" + std::to_string(before.size()) +
                " clone=" + std::to_string(after.size()) + ", snapshot keys left on the original's parameters");
        return;
    }
    std::map<std::string, std::string> table;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].id != after[i].id) table[before[i].id.uuidString()] = after[i].id.uuidString();
    copy.applySnapshotKeyRemap(table);
}

void Chain::applySnapshotKeyRemap(const std::map<std::string, std::string>& table) {
    if (table.empty()) return;
    if (const auto& manager = stateSnapshotManager.get()) manager->remapSnapshotKeys(table);
}

// MARK: macros

namespace {

// The last label of an index path; the whole path when it has no label.
std::string displayName(const std::string& path) {
    const std::string_view separator = ParameterIndexEntry::separator;
    std::string last;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(separator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) last = path.substr(start, end - start);
        if (end == path.size()) break;
        start = end + separator.size();
    }
    return last.empty() ? path : last;
}

// A new mapping to the chain macro at the channel; nothing of an earlier mapping survives.
ParameterSourceData freshChainMacroMapping(int64_t channel) {
    ParameterSourceData mapping(ParameterSource::chainMacro, channel);
    mapping.name = menuTitle(ParameterSource::chainMacro) + " " + std::to_string(channel);
    mapping.channelName = "Channel " + std::to_string(channel);
    mapping.displayValue = false;
    mapping.mappingEnabled = true;
    mapping.attenuatorSource = std::nullopt;
    mapping.attenuatorChannel = 0;
    mapping.attenuatorEnabled = false;
    return mapping;
}

std::optional<int64_t> legacyModNumber(const std::optional<ParameterSourceData>& map) {
    if (!map) return std::nullopt;
    switch (map->source) {
        case ParameterSource::mod1: return 1;
        case ParameterSource::mod2: return 2;
        case ParameterSource::mod3: return 3;
        default: return std::nullopt;
    }
}

std::optional<int64_t> chainMacroChannel(const ParameterIndexEntry& entry) {
    if (!entry.readMap) return std::nullopt;
    std::optional<ParameterSourceData> map = entry.readMap();
    if (!map || map->source != ParameterSource::chainMacro) return std::nullopt;
    return map->channel;
}

}  // namespace

std::string Chain::defaultMacroName(size_t index) { return "Macro " + std::to_string(index + 1); }

void Chain::rebuildMacroMappings() {
    std::vector<ParameterIndexEntry> entries = ChainIndexEntries::entries(*this, "");
    // Every channel is read before any is rewritten: one value can be reached through several
    // entries, and the first rewrite would change what the later ones read.
    std::vector<std::pair<const ParameterIndexEntry*, int64_t>> mapped;
    std::set<int64_t> used;
    std::map<int64_t, std::string> names;
    for (const auto& entry : entries) {
        auto channel = chainMacroChannel(entry);
        if (!channel) continue;
        mapped.emplace_back(&entry, *channel);
        used.insert(*channel);
        names.try_emplace(*channel, displayName(entry.path));
    }
    if (used.empty()) return;
    std::map<int64_t, int64_t> newIndex;
    for (int64_t channel : used) newIndex.emplace(channel, static_cast<int64_t>(newIndex.size()));
    ensureMacroCount(static_cast<int64_t>(used.size()));
    for (const auto& [entry, channel] : mapped)
        if (entry->setMap) entry->setMap(freshChainMacroMapping(newIndex.at(channel)));
    const MacroList& current = macros.get();
    for (const auto& [channel, index] : newIndex) {
        auto found = names.find(channel);
        if (found == names.end() || index >= static_cast<int64_t>(current.size())) continue;
        if (const auto& macro = current[static_cast<size_t>(index)]) macro->name = found->second;
    }
}

void Chain::migrateLegacyModMappings() {
    std::vector<ParameterIndexEntry> entries = ChainIndexEntries::entries(*this, "");
    std::set<int64_t> mods;
    for (const auto& entry : entries)
        if (entry.readMap)
            if (auto number = legacyModNumber(entry.readMap())) mods.insert(*number);
    if (mods.empty()) return;
    std::map<int64_t, int64_t> macroIndex;
    for (int64_t mod : mods) macroIndex.emplace(mod, static_cast<int64_t>(macroIndex.size()));
    ensureMacroCount(static_cast<int64_t>(mods.size()));
    std::map<int64_t, std::string> names;
    for (const auto& entry : entries) {
        if (!entry.readMap || !entry.setMap) continue;
        auto number = legacyModNumber(entry.readMap());
        if (!number) continue;
        int64_t index = macroIndex.at(*number);
        names.try_emplace(index, displayName(entry.path));
        entry.setMap(freshChainMacroMapping(index));
    }
    const MacroList& current = macros.get();
    for (const auto& [index, macroName] : names)
        if (index < static_cast<int64_t>(current.size()) && current[static_cast<size_t>(index)])
            current[static_cast<size_t>(index)]->name = macroName;
}

std::map<int64_t, std::vector<std::string>> Chain::chainMacroParameterNames() const {
    std::map<int64_t, std::vector<std::string>> names;
    for (const auto& entry : ChainIndexEntries::entries(*this, ""))
        if (auto channel = chainMacroChannel(entry)) names[*channel].push_back(displayName(entry.path));
    return names;
}

void Chain::nameMacrosFromMappings() {
    std::map<int64_t, std::vector<std::string>> names = chainMacroParameterNames();
    if (names.empty()) return;
    // A stored channel may be any number; there are never more macros than the maximum.
    int64_t needed = std::clamp<int64_t>(names.rbegin()->first, 0, maximumMacroCount - 1) + 1;
    if (enabledMacroCount.get() < needed) ensureMacroCount(needed);
    const MacroList& current = macros.get();
    for (const auto& [channel, list] : names) {
        if (list.empty() || channel < 0 || channel >= static_cast<int64_t>(current.size())) continue;
        const auto& macro = current[static_cast<size_t>(channel)];
        if (!macro) continue;
        const std::string& currentName = macro->name.get();
        if (currentName.empty() || currentName == defaultMacroName(static_cast<size_t>(channel)))
            macro->name = list.front();
    }
}

void Chain::noteMacroAssignment(int64_t index, std::optional<std::string> parameterName) {
    if (index < 0 || index >= maximumMacroCount) return;
    if (index >= enabledMacroCount.get()) ensureMacroCount(index + 1);
    const MacroList& current = macros.get();
    if (!parameterName || index >= static_cast<int64_t>(current.size())) return;
    const auto& macro = current[static_cast<size_t>(index)];
    if (!macro) return;
    const std::string& currentName = macro->name.get();
    if (currentName.empty() || currentName == defaultMacroName(static_cast<size_t>(index)))
        macro->name = std::move(*parameterName);
}

void Chain::ensureMacroCount(int64_t count) {
    count = std::clamp<int64_t>(count, 0, maximumMacroCount);
    MainQueue::async([weak = weak_from_this(), count] {
        auto self = weak.lock();
        if (!self) return;
        self->enabledMacroCount = count;
        while (static_cast<int64_t>(self->macros->size()) < count) {
            MacroList grown = self->macros.get();
            grown.push_back(makeDefaultMacro(grown.size()));
            self->macros = std::move(grown);
        }
    });
}

void Chain::scanMacroAssignments() {
    if (!macroMappingsDirty_) return;
    macroMappingsDirty_ = false;
    std::set<int64_t> channels;
    std::map<int64_t, std::string> names;
    for (const auto& slot : cachedVideoEffects_) {
        if (!slot) continue;
        // The slot's render copy only: the published renderer belongs to the main thread.
        const ISFRenderWrapper& renderer = slot->cachedRenderer();
        std::vector<std::shared_ptr<Parameter>> parameters = VideoEffectIndexEntries::sceneParameters(renderer);
        if (parameters.empty() && renderer.kind() == ISFRenderWrapper::Kind::gpuEffect)
            if (auto* source = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get())) {
                VideoEffectIndexEntries::Renderer fields = source->indexRenderer();
                if (auto* native = std::get_if<VideoEffectIndexEntries::NativeEffect>(&fields))
                    parameters = native->parameters;
            }
        for (const auto& parameter : parameters) {
            if (!parameter) continue;
            auto* value = parameter->value.get<FloatValue>();
            if (!value) continue;
            const std::optional<ParameterSourceData>& map = value->map();
            if (!map || map->source != ParameterSource::chainMacro) continue;
            channels.insert(map->channel);
            names.try_emplace(map->channel, parameter->name);
        }
    }
    if (channels.empty()) return;
    MainQueue::async([weak = weak_from_this(), channels = std::move(channels), names = std::move(names)] {
        for (int64_t channel : channels) {
            auto self = weak.lock();
            if (!self) return;
            auto name = names.find(channel);
            self->noteMacroAssignment(channel, name == names.end() ? std::nullopt
                                                                   : std::optional<std::string>(name->second));
        }
    });
}

// MARK: stored form

std::shared_ptr<Chain> Chain::decode(const Decoder& decoder) {
    auto wrongType = [&decoder] { return DecodingError::typeMismatch("Chain", decoder, "Wrong type for Chain"); };
    ChainDecodeDepth depth;
    if (depth.tooDeep()) throw wrongType();
    KeyedDecodingContainer container = decoder.container();

    EffectList mainList;
    if (auto current = readEffectList(container, "video_effects"))
        mainList = std::move(*current);
    else if (auto legacy = readEffectList(container, "effects"))
        mainList = std::move(*legacy);

    std::string storedName = "Chain";
    try {
        if (auto present = container.decodeIfPresent<std::string>("name")) storedName = std::move(*present);
        if (auto layerSource = container.decodeIfPresent<ISFRenderWrapper>("layer_source")) {
            if (auto slot = layerSource->nestedEffect()) mainList.insert(mainList.begin(), std::move(slot));
        } else if (auto layer = container.decodeIfPresent<std::shared_ptr<VideoEffect>>("layer")) {
            mainList.insert(mainList.begin(), std::move(*layer));
        }
    } catch (const DecodingError&) {
        throw wrongType();
    }

    std::optional<OpaqueStoredForm> storedPointFields;
    if (auto stored = OpaqueStoredForm::decodeSharedObjectLeniently(container, "point_fields")) storedPointFields = *stored;

    auto chain = createWithEffects(std::move(mainList), std::move(storedPointFields));
    chain->name = std::move(storedName);
    if (auto list = readEffectList(container, "pre_feedback")) chain->preFeedback = std::move(*list);
    if (auto list = readEffectList(container, "post_feedback")) chain->postFeedback = std::move(*list);
    if (auto feedback = container.decodeLeniently<bool>("is_feedback")) chain->isFeedback = *feedback;
    try {
        if (auto storedId = container.decodeIfPresent<UUID>("id")) chain->id = *storedId;
    } catch (const DecodingError&) {
        throw wrongType();
    }
    // Parameters follow a macro by its place: an unreadable macro gives way to a default one
    // in the same place, so that the macros after it keep theirs.
    if (auto stored = decodeEachInPlaceLeniently<std::shared_ptr<ChainMacro>>(container, "macros",
                                                                             limits::maximumChainMacros)) {
        MacroList unique;
        std::set<UUID> seen;
        for (auto& element : *stored) {
            std::shared_ptr<ChainMacro> macro =
                element.value ? std::move(*element.value) : makeDefaultMacro(unique.size());
            if (macro && seen.insert(macro->id).second) unique.push_back(std::move(macro));
        }
        chain->macros = std::move(unique);
    }
    if (auto count = container.decodeLeniently<int64_t>("enabled_macro_count"))
        chain->enabledMacroCount = std::clamp<int64_t>(*count, 0, maximumMacroCount);
    chain->sourcePresetId = container.decodeLeniently<UUID>("source_preset_id");
    chain->trigger = makeTrigger(container.decodeLeniently<std::shared_ptr<BoolValue>>("trigger").value_or(nullptr));
    chain->laserOscillator = OpaqueStoredForm::decodeSharedObjectLeniently(container, "laser_oscillator");
    chain->geometryGenerator = OpaqueStoredForm::decodeSharedObjectLeniently(container, "geometry_generator");
    chain->track3DEnvironment = OpaqueStoredForm::decodeSharedObjectLeniently(container, "track3_d_environment");
    chain->scene3DCamera = OpaqueStoredForm::decodeSharedObjectLeniently(container, "scene3_d_camera");
    if (chain->scene3DCamera && !chain->scene3DCamera->identifier()) {
        // A camera stored without an id gets the same one on every load.
        UUID derived = UUID::initNameBased(chain->id, "camera");
        chain->scene3DCamera->setIdentifier(derived);
        logf("[WORLD3D-DEBUG-CAMERAID] derived camera id=%s chain=%s", derived.uuidString().c_str(),
             chain->id.uuidString().c_str());
    }
    chain->pendingWorldSeed = LegacyWorldSeed::capture(decoder, chain->track3DEnvironment, chain->scene3DCamera);
    chain->worldBinding = container.decodeLeniently<ChainWorldBinding>("world_binding");
    if (auto objects =
            decodeEachLeniently<OpaqueStoredForm>(container, "scene3_d_objects", limits::maximumChainObjects)) {
        ObjectList list;
        for (auto& object : *objects)
            if (object.isObject())
                list.push_back(std::make_shared<OpaqueStoredForm>(std::move(object)));
            else
                logf("[STORED] chain %s: left out a 3-D object that is no object", chain->id.uuidString().c_str());
        chain->scene3DObjects = std::move(list);
    }
    chain->pendingPointOperators = OpaqueStoredForm::decodeSharedObjectLeniently(container, "pending_point_operators");
    if (auto manager = container.decodeLeniently<std::shared_ptr<ChainStateSnapshotManager>>("state_snapshot_manager"))
        chain->stateSnapshotManager = std::move(*manager);

    if (chain->macros->empty()) chain->migrateLegacyModMappings();
    if (chain->macros->empty()) chain->nameMacrosFromMappings();
    return chain;
}

void Chain::encode(Encoder& encoder) const {
    ChainWalkStep<chainwalk::Encode> step(id);
    if (!step)
        throw EncodingError::invalidValue(
            "Chain", {encoder.codingPath(), "A chain that holds itself or nests too deep cannot be written"});
    KeyedEncodingContainer container = encoder.container();
    container.encode("is_feedback", isFeedback.get());
    container.encode("video_effects", videoEffects.get());
    container.encode("pre_feedback", preFeedback.get());
    container.encode("post_feedback", postFeedback.get());
    container.encode("name", name.get());
    container.encode("id", id);
    container.encode("macros", macros.get());
    container.encode("enabled_macro_count", enabledMacroCount.get());
    container.encodeIfPresent("source_preset_id", sourcePresetId);
    container.encode("trigger", *trigger);
    if (const auto& oscillator = laserOscillator.get()) container.encode("laser_oscillator", *oscillator);
    if (const auto& generator = geometryGenerator.get()) container.encode("geometry_generator", *generator);
    if (pendingWorldSeed && track3DEnvironment) container.encode("track3_d_environment", *track3DEnvironment);
    if (pendingWorldSeed && scene3DCamera) container.encode("scene3_d_camera", *scene3DCamera);
    if (const auto& binding = worldBinding.get(); binding && *binding != ChainWorldBinding::defaultBinding())
        container.encode("world_binding", *binding);
    if (pointFields) container.encode("point_fields", *pointFields);
    if (const auto& operators = pendingPointOperators.get()) container.encode("pending_point_operators", *operators);
    if (!scene3DObjects->empty()) container.encode("scene3_d_objects", scene3DObjects.get());
    container.encode("state_snapshot_manager", *stateSnapshotManager.get());
}

std::shared_ptr<Chain> Chain::deepCopy() const {
    std::shared_ptr<Chain> copy;
    try {
        nlohmann::json stored = encodeToJSON(*this);
        copy = decodeFromJSON<std::shared_ptr<Chain>>(stored);
    } catch (const DecodingError&) {
        return nullptr;
    } catch (const EncodingError&) {
        return nullptr;
    }
    copy->regenerateIDs();
    remapSnapshotKeys(*this, *copy);
    return copy;
}

std::optional<std::string> Chain::dragRepresentation() const {
    try {
        return encodeToBytes(*this);
    } catch (const EncodingError&) {
        return std::nullopt;
    }
}

std::shared_ptr<Chain> Chain::fromDragRepresentation(std::string_view text) {
    try {
        return decodeFromBytes<std::shared_ptr<Chain>>(text);
    } catch (const DecodingError&) {
        return nullptr;
    }
}

}  // namespace quillora
