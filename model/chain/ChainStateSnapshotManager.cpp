#include "model/chain/ChainStateSnapshotManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/chain/AutoPlayer.h"
#include "model/chain/Chain.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainThumbnailManager.h"
#include "model/chain/SlotSwitchEvaluator.h"
#include "platform/coding/StoredLists.h"
#include "model/global/RenderMutex.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/track/ISFMixer.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/FloatValueSimple.h"
#include "model/values/Point2DValue.h"
#include "model/values/SelectValue.h"
#include "model/values/SnapshotEditMark.h"
#include "platform/clock/RenderClock.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

using Value = EffectParameterState::Value;

// Writes closer than this to the current value are skipped, so an unchanged state costs nothing.
constexpr float writeTolerance = 1e-6f;
// After a recall or capture, the chain is still settling for this long past the fade.
constexpr double settleMargin = 0.15;
constexpr double savedMarkSeconds = 1.2;

std::shared_ptr<FloatValueSimple> makeFadeDuration(float normalized) {
    auto duration = FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0.0f, 5.0f}, normalized);
    duration->valueFormatter = &ChainStateSnapshotManager::fadeDurationText;
    return duration;
}

template <class Visit>
void forEachPublishedSlot(const Chain& chain, Visit visit) {
    for (const Chain::EffectList* list : {&chain.videoEffects.get(), &chain.preFeedback.get(), &chain.postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) visit(*slot);
}

// The renderer whose parameters a snapshot reads: the main thread reads the published one, the
// render side only its copy (a slot's copy starts as its first renderer).
const ISFRenderWrapper& snapshotRenderer(const VideoEffect& slot) {
    if (MainQueue::isMainThread()) return slot.renderer.get();
    return slot.cachedRenderer();
}

// The shader scene's parameters, or a native effect's own list.
std::vector<std::shared_ptr<Parameter>> rendererParameters(const ISFRenderWrapper& renderer) {
    std::vector<std::shared_ptr<Parameter>> parameters = VideoEffectIndexEntries::sceneParameters(renderer);
    if (!parameters.empty()) return parameters;
    if (auto* source = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get())) {
        VideoEffectIndexEntries::Renderer indexed = source->indexRenderer();
        if (auto* native = std::get_if<VideoEffectIndexEntries::NativeEffect>(&indexed)) return native->parameters;
    }
    return parameters;
}

// The slot mixer's dry/wet amount; the mixer is made with the slot, but a slot without one is
// skipped rather than trusted.
std::shared_ptr<FloatValue> mixerDryWet(const VideoEffect& slot) {
    const auto& mixer = slot.mixer();
    return mixer ? mixer->dryWet() : nullptr;
}

void setIfDiffers(FloatValue& value, float target) {
    if (std::fabs(value.displayedValue() - target) > writeTolerance) value.setValue(target);
}

// Of two stored parameters with one name (only in an edited file), the first counts.
std::map<std::string, const Value*> valuesByName(const std::vector<EffectParameterState>& parameters) {
    std::map<std::string, const Value*> byName;
    for (const EffectParameterState& parameter : parameters) byName.emplace(parameter.name, &parameter.value);
    return byName;
}

std::optional<Value> storedValueOf(const Parameter& parameter) {
    const ParameterValue& value = parameter.value;
    switch (value.kind()) {
        case ParameterValue::Kind::bool_:
            if (auto* on = value.get<BoolValue>()) return Value::Bool{on->isOn()};
            break;
        case ParameterValue::Kind::float_:
            if (auto* number = value.get<FloatValue>()) return Value::Float{number->displayedValue()};
            break;
        case ParameterValue::Kind::color:
            if (auto* color = value.get<ColorValue>(); color && color->h() && color->s() && color->v())
                return Value::Color{color->h()->displayedValue(), color->s()->displayedValue(),
                                    color->v()->displayedValue()};
            break;
        case ParameterValue::Kind::select:
            if (auto* select = value.get<SelectValue>()) return Value::Select{select->selected()};
            break;
        case ParameterValue::Kind::point2d:
            if (auto* point = value.get<Point2DValue>(); point && point->x() && point->y())
                return Value::Point2D{point->x()->displayedValue(), point->y()->displayedValue()};
            break;
        case ParameterValue::Kind::text:
        case ParameterValue::Kind::texture: break;
    }
    return std::nullopt;
}

// A mapped value follows its mapping; the snapshot never counts it as edited.
bool isMappedParameter(const Parameter& parameter) {
    const ParameterValue& value = parameter.value;
    auto mapped = [](const std::shared_ptr<FloatValue>& number) { return number && number->isMapped(); };
    if (auto* number = value.get<FloatValue>()) return number->isMapped();
    if (auto* color = value.get<ColorValue>()) return mapped(color->h()) || mapped(color->s()) || mapped(color->v());
    if (auto* point = value.get<Point2DValue>()) return mapped(point->x()) || mapped(point->y());
    return false;
}

void stepFloat(float start, float target, FloatValue* value, float eased) {
    if (value && std::fabs(start - target) > writeTolerance) value->setValue(start + (target - start) * eased);
}

std::string bracketedList(const std::vector<std::string>& items) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + items[i] + "\"";
    }
    return text + "]";
}

}  // namespace

SlotEasing ChainStateSnapshotManager::slotEasing(FadeEasing easing) {
    switch (easing) {
        case FadeEasing::linear: return SlotEasing::linear;
        case FadeEasing::easeInOut: return SlotEasing::easeInOut;
        case FadeEasing::cubicInOut: return SlotEasing::cubicInOut;
        case FadeEasing::expoInOut: return SlotEasing::expoInOut;
        case FadeEasing::bounce: return SlotEasing::bounce;
    }
    return SlotEasing::linear;
}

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
    for (FadeEasing easing : allFadeEasings)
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
      autoPlayer_(AutoPlayer::create()),
      switchEvaluator_(std::make_shared<SlotSwitchEvaluator>()) {
    scheduleOnMainQueue = &MainQueue::after;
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

// MARK: slots

void ChainStateSnapshotManager::setSlot(size_t index, Slot snapshot, bool publish) {
    if (publish) objectWillChange.emit();
    slots_[index] = snapshot;
    renderMutexWrite([weak = weak_from_this(), index, snapshot = std::move(snapshot)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        std::swap(self->cachedSlots_[index], snapshot);
        MainQueue::async([old = std::move(snapshot)] {});
    });
}

std::optional<UUID> ChainStateSnapshotManager::snapshotIDAtSlot(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(slots_.size())) return std::nullopt;
    const Slot& slot = slots_[static_cast<size_t>(index)];
    return slot ? std::optional<UUID>(slot->id) : std::nullopt;
}

std::optional<int64_t> ChainStateSnapshotManager::slotIndexOfSnapshot(const ChainStateSnapshot& snapshot) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && slots_[i]->id == snapshot.id) return static_cast<int64_t>(i);
    return std::nullopt;
}

void ChainStateSnapshotManager::clearSlot(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(slotCount)) return;
    setSlot(static_cast<size_t>(index), nullptr, true);
    if (activeSnapshotIndex.get() == index) {
        activeSnapshotIndex = std::nullopt;
        isActiveSnapshotEdited = false;
        setMarkedParameters({});
    }
}

std::shared_ptr<ChainStateSnapshot> ChainStateSnapshotManager::activeSnapshot() const {
    const std::optional<int64_t>& index = activeSnapshotIndex.get();
    if (!index || *index < 0 || *index >= static_cast<int64_t>(slots_.size())) return nullptr;
    return slots_[static_cast<size_t>(*index)];
}

void ChainStateSnapshotManager::settleAfterRecall(double duration) {
    settlesAt.store(RenderClock::now() + duration + settleMargin);
    if (isActiveSnapshotEdited.get()) isActiveSnapshotEdited = false;
    setMarkedParameters({});
}

void ChainStateSnapshotManager::setMarkedParameters(
    const std::vector<std::pair<std::shared_ptr<FloatValue>, float>>& marks) {
    for (const auto& old : markedParameters) {
        bool kept = std::any_of(marks.begin(), marks.end(), [&old](const auto& mark) { return mark.first == old; });
        if (!kept && old->snapshotEditMark().savedValue.get()) old->snapshotEditMark().savedValue = std::nullopt;
    }
    std::vector<std::shared_ptr<FloatValue>> marked;
    for (const auto& [parameter, value] : marks) {
        if (!parameter) continue;
        auto& saved = parameter->snapshotEditMark().savedValue;
        if (saved.get() != value) saved = value;
        marked.push_back(parameter);
    }
    markedParameters = std::move(marked);
}

// MARK: applying

ChainStateSnapshotManager::SwitchChanges ChainStateSnapshotManager::switchChanges(const ChainStateSnapshot& snapshot,
                                                                                  const Chain& chain) {
    SwitchChanges changes;
    const auto& stored = snapshot.toggleStates;
    if (stored.empty()) return changes;
    for (SnapshotToggle& toggle : chain.snapshotToggles()) {
        auto found = stored.find(toggle.key);
        if (found == stored.end() || toggle.read() == found->second) continue;
        if (found->second) {
            changes.keysOn.insert(toggle.key);
            changes.turnOn.push_back(std::move(toggle));
        } else {
            changes.keysOff.insert(toggle.key);
            changes.turnOff.push_back(std::move(toggle));
        }
    }
    std::set<std::string> storedKeys;
    for (const auto& entry : stored) storedKeys.insert(entry.first);
    for (SnapshotToggle& toggle : chain.unsavedSnapshotToggles(storedKeys)) {
        if (!toggle.read() || changes.keysOff.contains(toggle.key)) continue;
        changes.keysOff.insert(toggle.key);
        changes.turnOff.push_back(std::move(toggle));
    }
    return changes;
}

ChainStateSnapshotManager::ChoiceChanges ChainStateSnapshotManager::choiceChanges(const ChainStateSnapshot& snapshot,
                                                                                  const Chain& chain) {
    ChoiceChanges changes;
    const auto& stored = snapshot.choiceStates;
    if (stored.empty()) return changes;
    for (SnapshotChoice& choice : chain.snapshotChoices()) {
        auto found = stored.find(choice.key);
        if (found == stored.end()) continue;
        std::optional<std::string> current = choice.read();
        if (current && *current == found->second) continue;
        changes.emplace_back(std::move(choice), found->second);
    }
    return changes;
}

void ChainStateSnapshotManager::applySwitchesAndChoices(const ChainStateSnapshot& snapshot, const Chain& chain) {
    SwitchChanges switches = switchChanges(snapshot, chain);
    for (const SnapshotToggle& toggle : switches.turnOn) toggle.write(true);
    for (const SnapshotToggle& toggle : switches.turnOff) toggle.write(false);
    for (const auto& [choice, text] : choiceChanges(snapshot, chain)) choice.write(text);
}

void ChainStateSnapshotManager::applySnapshot(const ChainStateSnapshot& snapshot, const Chain& chain) {
    applySwitchesAndChoices(snapshot, chain);
    forEachPublishedSlot(chain, [&snapshot](VideoEffect& slot) {
        auto found = snapshot.effectStates.find(slot.id.uuidString());
        if (found == snapshot.effectStates.end()) return;
        const EffectState& state = found->second;
        if (auto dryWet = mixerDryWet(slot)) setIfDiffers(*dryWet, state.mix);
        std::map<std::string, const Value*> stored = valuesByName(state.parameters);
        for (const auto& parameter : rendererParameters(slot.renderer.get()))
            if (auto value = stored.find(parameter->name); value != stored.end())
                applyParameterValue(*value->second, *parameter);
        applyDiscreteState(state, slot);
    });
    applyIndexedParameters(snapshot.parameterStates, chain);
}

void ChainStateSnapshotManager::applyDiscreteState(const EffectState& state, VideoEffect& slot) {
    // Assigning runs the switch's observer even when the value stays, which the render side
    // relies on to pick the state up again.
    slot.isEnabled = state.isEnabled;
    // A black-out stored without a blend mode is not applied on its own.
    if (state.blendMode)
        if (const auto& mixer = slot.mixer()) mixer->applyBlendState(*state.blendMode, state.blendBlackOut);
    // The renderers' settings and media selections and the texture sampler are still kept as
    // stored forms; their stored parts wait for those models.
}

void ChainStateSnapshotManager::applyParameterValue(const Value& value, const Parameter& parameter) {
    const ParameterValue& target = parameter.value;
    std::visit(
        [&target](const auto& stored) {
            using Case = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<Case, Value::Float>) {
                if (auto* number = target.get<FloatValue>()) setIfDiffers(*number, stored.value);
            } else if constexpr (std::is_same_v<Case, Value::Bool>) {
                if (auto* on = target.get<BoolValue>(); on && on->isOn() != stored.value) on->setIsOn(stored.value);
            } else if constexpr (std::is_same_v<Case, Value::Color>) {
                if (auto* color = target.get<ColorValue>()) {
                    if (color->h()) setIfDiffers(*color->h(), stored.h);
                    if (color->s()) setIfDiffers(*color->s(), stored.s);
                    if (color->v()) setIfDiffers(*color->v(), stored.v);
                }
            } else if constexpr (std::is_same_v<Case, Value::Select>) {
                if (auto* select = target.get<SelectValue>(); select && select->selected() != stored.index)
                    select->setSelected(stored.index);
            } else {
                if (auto* point = target.get<Point2DValue>()) {
                    if (point->x()) setIfDiffers(*point->x(), stored.x);
                    if (point->y()) setIfDiffers(*point->y(), stored.y);
                }
            }
        },
        value.payload);
}

void ChainStateSnapshotManager::applyIndexedParameters(const ParameterValues& values, const Chain& chain) {
    if (values.empty()) return;
    for (const ParameterIndexEntry& entry : chain.snapshotIndexEntries()) {
        if (!entry.writeSnapshotValue) continue;
        auto found = values.find(entry.id.uuidString());
        if (found == values.end()) continue;
        if (entry.readSnapshotValue && std::fabs(entry.readSnapshotValue() - found->second) <= writeTolerance) continue;
        entry.writeSnapshotValue(found->second);
    }
}

// MARK: recall and fades

void ChainStateSnapshotManager::replaceActiveFade(std::optional<FadeState> fade) {
    auto replacement = std::make_shared<std::optional<FadeState>>(std::move(fade));
    renderMutexWrite([weak = weak_from_this(), replacement] {
        auto self = weak.lock();
        if (!self) return;
        std::swap(self->activeFade_, *replacement);
        // The replaced fade's closures hold model objects: they are released on the main queue.
        MainQueue::async([replacement] {});
    });
}

void ChainStateSnapshotManager::recallSnapshot(const std::shared_ptr<ChainStateSnapshot>& snapshot, Chain& chain) {
    if (!snapshot) return;
    std::optional<int64_t> active = activeSnapshotIndex.get();
    // The timeline notes the recall and tells whether it is applying chain automation itself;
    // until the timeline model is here, no recall comes from automation.
    bool applyingAutomation = false;
    if (autosaveEnabled.get() && !applyingAutomation && active) {
        std::optional<int64_t> found = slotIndexOfSnapshot(*snapshot);
        if (!found || *found != *active) autosaveActiveSnapshot(*active, chain);
    }
    ++restoreGeneration;
    auto range = fadeDuration_->range();
    double duration = range.first + (range.second - range.first) * fadeDuration_->inputValue();
    if (duration > 0) {
        replaceActiveFade(beginFade(*snapshot, chain));
    } else {
        replaceActiveFade(std::nullopt);
        applySnapshot(*snapshot, chain);
    }
    if (std::optional<int64_t> index = slotIndexOfSnapshot(*snapshot)) activeSnapshotIndex = *index;
    settleAfterRecall(duration > 0 ? duration : 0);
}

ChainStateSnapshotManager::FadeState ChainStateSnapshotManager::beginFade(const ChainStateSnapshot& snapshot,
                                                                          Chain& chain) {
    forEachPublishedSlot(chain, [&snapshot](VideoEffect& slot) {
        auto found = snapshot.effectStates.find(slot.id.uuidString());
        if (found != snapshot.effectStates.end()) applyDiscreteState(found->second, slot);
    });

    std::vector<std::function<void()>> switchOffs, endChoices, fadeRestores, heldRestores;
    SwitchChanges switches = switchChanges(snapshot, chain);
    for (const SnapshotToggle& toggle : switches.turnOn) toggle.write(true);
    for (const SnapshotToggle& toggle : switches.turnOff)
        switchOffs.push_back([write = toggle.write] { write(false); });

    auto appliesAtStart = chain.snapshotChoiceAppliesAtStart(switches.keysOn);
    std::vector<std::string> atStart;
    for (const auto& [choice, text] : choiceChanges(snapshot, chain)) {
        if (appliesAtStart(choice.key)) {
            choice.write(text);
            size_t dot = choice.key.rfind('.');
            atStart.push_back(dot == std::string::npos ? choice.key : choice.key.substr(dot + 1));
        } else {
            endChoices.push_back([write = choice.write, text = text] { write(text); });
        }
    }
    logLine("[SNAP3D-DEBUG-PICKERS] switchesOn=" + std::to_string(switches.keysOn.size()) +
            " atStart=" + bracketedList(atStart) + " atEnd=" + std::to_string(endChoices.size()));

    FadeState fade;
    fade.from = captureEffectStates(chain);
    fade.fromParameters = currentIndexedValues(chain);
    fade.toParameters = snapshot.parameterStates;
    auto& from = fade.fromParameters;
    auto& to = fade.toParameters;

    for (const SnapshotFadeSwitch& fadeSwitch : chain.snapshotFadeSwitches()) {
        if (!fadeSwitch.amount) continue;
        std::string id = fadeSwitch.amount->id().uuidString();
        float value = fadeSwitch.amount->displayedValue();
        if (auto found = to.find(id); found != to.end())
            value = found->second;
        else if (auto before = from.find(id); before != from.end())
            value = before->second;
        if (switches.keysOn.contains(fadeSwitch.key)) {
            fadeSwitch.amount->setValue(0);
            from[id] = 0;
            to[id] = value;
        } else if (switches.keysOff.contains(fadeSwitch.key)) {
            to[id] = 0;
            fadeRestores.push_back([amount = fadeSwitch.amount, value] { amount->setValue(value); });
        }
    }

    for (const SnapshotHeldSection& section : chain.snapshotHeldSections()) {
        bool on = switches.keysOn.contains(section.key);
        if (!on && !switches.keysOff.contains(section.key)) continue;
        logLine("[SNAP3D-DEBUG-HOLD] key=" + section.key + " " + (on ? "on: jump" : "off: hold") +
                " params=" + std::to_string(section.parameters.size()));
        for (const auto& parameter : section.parameters) {
            std::string id = parameter->id().uuidString();
            auto found = to.find(id);
            if (found == to.end()) continue;
            float stored = found->second;
            if (on) {
                parameter->setValue(stored);
                from[id] = stored;
            } else {
                auto before = from.find(id);
                found->second = before != from.end() ? before->second : stored;
                heldRestores.push_back([parameter, stored] { parameter->setValue(stored); });
            }
        }
    }

    if (!to.empty()) {
        for (const ParameterIndexEntry& entry : chain.snapshotIndexEntries()) {
            if (!entry.writeSnapshotValue) continue;
            std::string key = entry.id.uuidString();
            auto target = to.find(key);
            if (target == to.end()) continue;
            auto start = from.find(key);
            if (start != from.end() && std::fabs(start->second - target->second) <= writeTolerance) continue;
            // The entry's closures point at its value object; the writer keeps that object alive.
            fade.parameterWriters.emplace_back(
                std::move(key), [keep = entry.valueObject, write = entry.writeSnapshotValue](float x) { write(x); });
        }
    }

    for (auto* actions : {&switchOffs, &endChoices, &fadeRestores, &heldRestores})
        for (auto& action : *actions) fade.endActions.push_back(std::move(action));
    fade.to = snapshot.effectStates;
    prepareSlotFades(fade);
    fade.startTime = RenderClock::now();
    auto range = fadeDuration_->range();
    fade.transition = SlotTransition{range.first + (range.second - range.first) * fadeDuration_->inputValue(),
                                     slotEasing(), 0};
    fade.generation = restoreGeneration;
    return fade;
}

void ChainStateSnapshotManager::advanceFade(Chain& chain) {
    if (!activeFade_) return;
    FadeState& fade = *activeFade_;
    double raw = 1;
    if (fade.transition.duration > 0) raw = std::clamp((RenderClock::now() - fade.startTime) / fade.transition.duration, 0.0, 1.0);
    auto r = static_cast<float>(raw);
    float e = apply(fade.transition.easing, r);

    for (const Chain::EffectList* list : {&chain.cachedVideoEffects(), &chain.cachedPreFeedback(), &chain.cachedPostFeedback()}) {
        for (const auto& slot : *list) {
            if (!slot) continue;
            auto prepared = fade.slotFades.find(slot->id);
            if (prepared == fade.slotFades.end()) continue;
            const FadeState::SlotFade& slotFade = prepared->second;
            auto target = fade.to.find(slotFade.key);
            if (target == fade.to.end()) continue;
            const EffectState& to = target->second;
            auto before = fade.from.find(slotFade.key);
            const EffectState* from = before != fade.from.end() ? &before->second : nullptr;
            if (auto dryWet = mixerDryWet(*slot)) stepFloat(from ? from->mix : to.mix, to.mix, dryWet.get(), e);
            for (const auto& parameter : rendererParameters(snapshotRenderer(*slot))) {
                auto stored = slotFade.parameters.find(parameter->name);
                if (stored == slotFade.parameters.end()) continue;
                const auto [targetIndex, startIndex] = stored->second;
                if (targetIndex >= to.parameters.size()) continue;
                const Value& targetValue = to.parameters[targetIndex].value;
                const Value& startValue =
                    from && startIndex && *startIndex < from->parameters.size() ? from->parameters[*startIndex].value
                                                                                : targetValue;
                stepParameter(startValue, targetValue, *parameter, e, r);
            }
        }
    }
    for (const auto& [key, write] : fade.parameterWriters) {
        auto target = fade.toParameters.find(key);
        if (target == fade.toParameters.end()) continue;
        auto start = fade.fromParameters.find(key);
        float s = start != fade.fromParameters.end() ? start->second : target->second;
        write(s + (target->second - s) * e);
    }
    if (raw >= 1) {
        FadeState done = std::move(*activeFade_);
        activeFade_.reset();
        finishFade(std::move(done));
    }
}

namespace {

std::atomic<int64_t> nameTableBuilds{0};

// Of two stored parameters with one name, the first counts.
std::map<std::string, size_t> indexesByName(const std::vector<EffectParameterState>& parameters) {
    nameTableBuilds.fetch_add(1, std::memory_order_relaxed);
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < parameters.size(); ++i) byName.emplace(parameters[i].name, i);
    return byName;
}

}  // namespace

void ChainStateSnapshotManager::prepareSlotFades(FadeState& fade) {
    fade.slotFades.clear();
    for (const auto& [key, to] : fade.to) {
        // Only a key written the way slot ids are written names a slot.
        std::optional<UUID> slotId = UUID::fromString(key);
        if (!slotId || slotId->uuidString() != key) continue;
        FadeState::SlotFade slotFade;
        slotFade.key = key;
        std::map<std::string, size_t> starts;
        if (auto from = fade.from.find(key); from != fade.from.end()) starts = indexesByName(from->second.parameters);
        for (auto& [name, index] : indexesByName(to.parameters)) {
            auto start = starts.find(name);
            slotFade.parameters.emplace(name, std::make_pair(index, start != starts.end()
                                                                        ? std::optional<size_t>(start->second)
                                                                        : std::nullopt));
        }
        fade.slotFades.emplace(*slotId, std::move(slotFade));
    }
}

int64_t ChainStateSnapshotManager::fadeNameTableBuilds() { return nameTableBuilds.load(std::memory_order_relaxed); }

void ChainStateSnapshotManager::finishFade(FadeState fade) {
    // Posted even without end actions: the fade's closures are released on the main queue.
    MainQueue::async([weak = weak_from_this(), fade = std::make_shared<FadeState>(std::move(fade))] {
        if (fade->endActions.empty()) return;
        auto self = weak.lock();
        if (!self || self->restoreGeneration != fade->generation) return;
        for (const auto& action : fade->endActions) action();
    });
}

void ChainStateSnapshotManager::stepParameter(const Value& start, const Value& target, const Parameter& parameter,
                                              float eased, float raw) {
    const ParameterValue& value = parameter.value;
    std::visit(
        [&](const auto& stored) {
            using Case = std::decay_t<decltype(stored)>;
            const auto* begin = std::get_if<Case>(&start.payload);
            if constexpr (std::is_same_v<Case, Value::Float>) {
                if (begin) stepFloat(begin->value, stored.value, value.get<FloatValue>(), eased);
            } else if constexpr (std::is_same_v<Case, Value::Color>) {
                if (auto* color = value.get<ColorValue>(); begin && color) {
                    stepFloat(begin->h, stored.h, color->h().get(), eased);
                    stepFloat(begin->s, stored.s, color->s().get(), eased);
                    stepFloat(begin->v, stored.v, color->v().get(), eased);
                }
            } else if constexpr (std::is_same_v<Case, Value::Point2D>) {
                if (auto* point = value.get<Point2DValue>(); begin && point) {
                    stepFloat(begin->x, stored.x, point->x().get(), eased);
                    stepFloat(begin->y, stored.y, point->y().get(), eased);
                }
            } else if constexpr (std::is_same_v<Case, Value::Bool>) {
                auto on = value.shared<BoolValue>();
                if (!on || raw < 1) return;
                // Published switches change on the main thread only.
                MainQueue::async([weak = std::weak_ptr<BoolValue>(on), target = stored.value] {
                    if (auto self = weak.lock(); self && self->isOn() != target) self->setIsOn(target);
                });
            } else {
                auto select = value.shared<SelectValue>();
                if (!select || raw < 1) return;
                MainQueue::async([weak = std::weak_ptr<SelectValue>(select), target = stored.index] {
                    if (auto self = weak.lock(); self && self->selected() != target) self->setSelected(target);
                });
            }
        },
        target.payload);
}

// MARK: capture and edit tracking

EffectState ChainStateSnapshotManager::captureEffectState(const VideoEffect& slot) {
    EffectState state;
    state.isEnabled = slot.isEnabled.get();
    if (const auto& mixer = slot.mixer()) {
        state.mix = mixer->dryWet()->displayedValue();
        state.blendMode = std::string(ISFMixer::rawValue(mixer->blendMode.get()));
        state.blendBlackOut = mixer->blackOut()->isOn();
    }
    for (const auto& parameter : rendererParameters(slot.renderer.get()))
        if (std::optional<Value> value = storedValueOf(*parameter)) state.parameters.push_back({parameter->name, *value});
    // Media selections, texture sources and renderer settings wait for the renderers' models,
    // which are still kept as stored forms.
    return state;
}

ChainStateSnapshotManager::EffectStates ChainStateSnapshotManager::captureEffectStates(const Chain& chain,
                                                                                       const EffectStates*) {
    EffectStates states;
    forEachPublishedSlot(chain, [&states](const VideoEffect& slot) {
        states[slot.id.uuidString()] = captureEffectState(slot);
    });
    return states;
}

ChainStateSnapshotManager::ParameterValues ChainStateSnapshotManager::currentIndexedValues(const Chain& chain) {
    ParameterValues values;
    for (const ParameterIndexEntry& entry : chain.snapshotIndexEntries())
        if (entry.readSnapshotValue) values[entry.id.uuidString()] = entry.readSnapshotValue();
    return values;
}

std::map<std::string, bool> ChainStateSnapshotManager::currentToggleStates(const Chain& chain) {
    std::map<std::string, bool> states;
    for (const SnapshotToggle& toggle : chain.snapshotToggles()) states.emplace(toggle.key, toggle.read());
    return states;
}

std::map<std::string, std::string> ChainStateSnapshotManager::currentChoiceStates(const Chain& chain) {
    std::map<std::string, std::string> states;
    for (const SnapshotChoice& choice : chain.snapshotChoices())
        if (states.find(choice.key) == states.end())
            if (std::optional<std::string> value = choice.read()) states.emplace(choice.key, std::move(*value));
    return states;
}

void ChainStateSnapshotManager::recapture(ChainStateSnapshot& snapshot, const Chain& chain) {
    snapshot.effectStates = captureEffectStates(chain, &snapshot.effectStates);
    // Keys the chain no longer offers keep their stored values.
    for (auto& [key, value] : currentIndexedValues(chain)) snapshot.parameterStates[key] = value;
    for (auto& [key, value] : currentToggleStates(chain)) snapshot.toggleStates[key] = value;
    for (auto& [key, value] : currentChoiceStates(chain)) snapshot.choiceStates[key] = value;
}

void ChainStateSnapshotManager::updateSnapshot(int64_t index, Chain& chain) {
    if (index < 0 || index >= static_cast<int64_t>(slotCount)) return;
    auto slot = static_cast<size_t>(index);
    if (const Slot& existing = slots_[slot]) {
        recapture(*existing, chain);
        setSlot(slot, existing, false);
        activeSnapshotIndex = index;
        settleAfterRecall(0);
        chain.requestThumbnail();
        return;
    }
    captureSnapshot(index, chain);
}

void ChainStateSnapshotManager::captureSnapshot(int64_t index, Chain& chain) {
    if (index < 0 || index >= static_cast<int64_t>(slotCount)) return;
    // The chain's thumbnail arrives later through the thumbnail service.
    auto snapshot = ChainStateSnapshot::create(captureEffectStates(chain), currentIndexedValues(chain),
                                               currentToggleStates(chain), currentChoiceStates(chain));
    setSlot(static_cast<size_t>(index), std::move(snapshot), true);
    activeSnapshotIndex = index;
    settleAfterRecall(0);
    chain.requestThumbnail();
}

void ChainStateSnapshotManager::autosaveActiveSnapshot(int64_t index, Chain& chain) {
    if (index < 0 || index >= static_cast<int64_t>(slots_.size())) return;
    Slot snapshot = slots_[static_cast<size_t>(index)];
    if (!snapshot) return;
    std::string slotNumber = std::to_string(index + 1);
    if (RenderClock::now() < settlesAt.load()) {
        logLine("[SNAPSAVE-DEBUG-SKIP] slot=" + slotNumber + " reason=fade-in-flight");
        return;
    }
    if (!compareSnapshot(*snapshot, chain).edited) {
        logLine("[SNAPSAVE-DEBUG-SKIP] slot=" + slotNumber + " reason=unedited");
        return;
    }
    recapture(*snapshot, chain);
    setSlot(static_cast<size_t>(index), snapshot, false);
    markRecentlySaved(*snapshot);
    logLine("[SNAPSAVE-DEBUG-WRITE] slot=" + slotNumber);
}

void ChainStateSnapshotManager::markRecentlySaved(const ChainStateSnapshot& snapshot) {
    recentlySavedSnapshotID = snapshot.id;
    scheduleOnMainQueue(savedMarkSeconds, [weak = weak_from_this(), id = snapshot.id] {
        auto self = weak.lock();
        if (self && self->recentlySavedSnapshotID.get() == id) self->recentlySavedSnapshotID = std::nullopt;
    });
}

ChainStateSnapshotManager::Comparison ChainStateSnapshotManager::compareSnapshot(const ChainStateSnapshot& snapshot,
                                                                                 const Chain& chain) {
    Comparison result;
    forEachPublishedSlot(chain, [&](const VideoEffect& slot) {
        auto found = snapshot.effectStates.find(slot.id.uuidString());
        if (found == snapshot.effectStates.end())
            result.edited = true;
        else
            compareEffectState(slot, found->second, result);
    });
    for (const ParameterIndexEntry& entry : chain.snapshotIndexEntries()) {
        if (!entry.readSnapshotValue) continue;
        auto found = snapshot.parameterStates.find(entry.id.uuidString());
        if (found == snapshot.parameterStates.end()) continue;
        if (entry.floatValue && entry.floatValue->isMapped()) continue;
        if (Value::approximatelyEqual(entry.readSnapshotValue(), found->second)) continue;
        result.edited = true;
        if (entry.floatValue) result.marks.emplace_back(entry.floatValue, found->second);
    }
    for (const auto& [key, on] : currentToggleStates(chain))
        if (auto stored = snapshot.toggleStates.find(key); stored != snapshot.toggleStates.end() && stored->second != on)
            result.edited = true;
    for (const auto& [key, text] : currentChoiceStates(chain))
        if (auto stored = snapshot.choiceStates.find(key); stored != snapshot.choiceStates.end() && stored->second != text)
            result.edited = true;
    return result;
}

void ChainStateSnapshotManager::compareEffectState(const VideoEffect& slot, const EffectState& stored,
                                                   Comparison& result) {
    EffectState current = captureEffectState(slot);
    if (current.isEnabled != stored.isEnabled) result.edited = true;
    if (auto dryWet = mixerDryWet(slot); dryWet && !dryWet->isMapped() &&
                                         !Value::approximatelyEqual(current.mix, stored.mix)) {
        result.edited = true;
        result.marks.emplace_back(dryWet, stored.mix);
    }
    if (stored.blendMode && current.blendMode != stored.blendMode) result.edited = true;
    if (stored.mediaSelected && current.mediaSelected != stored.mediaSelected) result.edited = true;
    if (stored.textureSource && current.textureSource != stored.textureSource) result.edited = true;
    if (stored.settings) {
        for (const auto& [key, text] : *stored.settings) {
            if (!current.settings) break;
            auto found = current.settings->find(key);
            if (found != current.settings->end() && found->second != text) result.edited = true;
        }
    }
    std::map<std::string, const Value*> storedByName = valuesByName(stored.parameters);
    std::map<std::string, const Value*> currentByName = valuesByName(current.parameters);
    for (const auto& parameter : rendererParameters(slot.renderer.get())) {
        if (isMappedParameter(*parameter)) continue;
        auto before = storedByName.find(parameter->name);
        auto now = currentByName.find(parameter->name);
        if (before == storedByName.end() || now == currentByName.end()) continue;
        if (Value::approximatelyEquals(*now->second, *before->second)) continue;
        result.edited = true;
        const auto* storedFloat = std::get_if<Value::Float>(&before->second->payload);
        if (auto number = parameter->value.shared<FloatValue>(); number && storedFloat)
            result.marks.emplace_back(number, storedFloat->value);
    }
}

// MARK: stepping and the slot-bank face

void ChainStateSnapshotManager::handleSwitchRequest(const SlotSwitchRequest& request, Chain& chain,
                                                    const std::vector<Slot>& slots) {
    switch (request.kind) {
        case SlotSwitchRequest::Kind::next: nextSnapshot(); return;
        case SlotSwitchRequest::Kind::previous: previousSnapshot(); return;
        case SlotSwitchRequest::Kind::random: randomSnapshot(); return;
        case SlotSwitchRequest::Kind::slot: break;
    }
    if (request.index < 0 || request.index >= static_cast<int64_t>(slots.size())) return;
    Slot snapshot = slots[static_cast<size_t>(request.index)];
    auto owner = chain.weak_from_this().lock();
    if (!snapshot || !owner) return;
    // The slot's snapshot is recalled even when the slot is emptied before the task runs.
    MainQueue::async([weak = weak_from_this(), owner = std::move(owner), snapshot = std::move(snapshot),
                      index = request.index] {
        auto self = weak.lock();
        if (!self) return;
        self->recallSnapshot(snapshot, *owner);
        self->activeSnapshotIndex = index;
    });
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

void ChainStateSnapshotManager::previousSnapshot() {
    if (autoPlayChain.load().expired()) return;
    std::vector<size_t> filled = filledSlotIndices();
    if (filled.empty()) return;
    size_t target = filled.back();
    int64_t active = renderActiveIndex_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < filled.size(); ++i)
        if (static_cast<int64_t>(filled[i]) == active) target = filled[(i + filled.size() - 1) % filled.size()];
    postRecall(target);
}

void ChainStateSnapshotManager::randomSnapshot() {
    auto chain = autoPlayChain.load().lock();
    if (!chain) return;
    std::vector<size_t> filled = filledSlotIndices();
    int64_t active = renderActiveIndex_.load(std::memory_order_relaxed);
    std::optional<int64_t> position;
    for (size_t i = 0; i < filled.size(); ++i)
        if (static_cast<int64_t>(filled[i]) == active) position = static_cast<int64_t>(i);
    const auto count = static_cast<int64_t>(filled.size());
    if (count < (position ? 2 : 1)) return;
    int64_t pick;
    {
        // The render thread's triggers and the main thread's strip both pick.
        std::lock_guard lock(randomPicksLock_);
        // With no slot active every filled slot is a candidate: one past the end stands for
        // the slot to leave out, and it is never picked.
        pick = position ? randomPicks.pickOtherIndex(count, *position, chain->id.firstEightBytes())
                        : randomPicks.pickOtherIndex(count + 1, count, chain->id.firstEightBytes());
    }
    postRecall(filled[static_cast<size_t>(pick)]);
}

void ChainStateSnapshotManager::recallFirstSnapshot() {
    if (autoPlayChain.load().expired()) return;
    std::vector<size_t> filled = filledSlotIndices();
    if (!filled.empty()) postRecall(filled.front());
}

void ChainStateSnapshotManager::postRecall(size_t index) {
    MainQueue::async([weak = weak_from_this(), chain = autoPlayChain.load().lock(), index] {
        auto self = weak.lock();
        if (!self || !chain || index >= self->slots_.size()) return;
        // Read again when it runs: a slot emptied meanwhile is skipped.
        if (Slot snapshot = self->slots_[index]) self->recallSnapshot(snapshot, *chain);
    });
}

std::vector<SlotBankChip<ChainStateSnapshot>> ChainStateSnapshotManager::chips() const {
    std::vector<SlotBankChip<ChainStateSnapshot>> chips;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]) chips.push_back({slots_[i], static_cast<int64_t>(i) + 1});
    return chips;
}

std::optional<std::pair<UUID, SlotBankChipMark>> ChainStateSnapshotManager::chipMark() const {
    if (const auto& saved = recentlySavedSnapshotID.get()) return std::pair{*saved, SlotBankChipMark::saved};
    if (isActiveSnapshotEdited.get())
        if (auto active = activeSnapshot()) return std::pair{active->id, SlotBankChipMark::edited};
    return std::nullopt;
}

void ChainStateSnapshotManager::setEasing(SlotEasing easing) {
    if (std::optional<FadeEasing> fade = fadeEasingFromRawValue(quillora::rawValue(easing))) fadeEasing = *fade;
}

std::vector<SlotEasing> ChainStateSnapshotManager::supportedEasings() {
    std::vector<SlotEasing> easings;
    for (FadeEasing easing : allFadeEasings) easings.push_back(slotEasing(easing));
    return easings;
}

SlotBankLabels ChainStateSnapshotManager::labels() const {
    return {"Snapshot", "Parameter Snapshot", "Restore", "arrow.counterclockwise"};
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
    // A slot that cannot be read is an empty slot; the bank keeps its sixteen slots, and
    // stored slots past them are not read.
    if (auto stored = decodeEachInPlaceLeniently<std::optional<Slot>>(container, "slots", slotCount)) {
        std::vector<Slot> slots(slotCount);
        for (size_t i = 0; i < stored->size(); ++i)
            if (const auto& element = (*stored)[i].value) slots[i] = element->value_or(nullptr);
        manager->slots_ = slots;
        manager->cachedSlots_ = std::move(slots);
    }
    std::optional<int64_t> active = container.decodeLeniently<int64_t>("activeSnapshotIndex");
    if (active && (*active < 0 || *active >= static_cast<int64_t>(slotCount))) active = std::nullopt;
    manager->activeSnapshotIndex = active;
    manager->autosaveEnabled = container.decodeLeniently<bool>("autosaveEnabled").value_or(false);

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
