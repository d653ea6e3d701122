#include "model/modulation/ManualModSources.h"

#include <algorithm>
#include <string>

#include "model/global/RenderMutex.h"
#include "platform/coding/StoredLists.h"
#include "model/modulation/ForceGenerator.h"
#include "model/modulation/GlobalADSR.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/ModMacro.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

std::vector<std::shared_ptr<ModMacro>> makeDefaultMacros() {
    std::vector<std::shared_ptr<ModMacro>> macros;
    macros.reserve(8);
    for (int k = 1; k <= 8; ++k) macros.push_back(std::make_shared<ModMacro>("Global " + std::to_string(k), 0));
    return macros;
}

template <class Entry>
std::vector<std::shared_ptr<Entry>> withoutId(std::vector<std::shared_ptr<Entry>> list, const UUID& id) {
    std::erase_if(list, [&](const std::shared_ptr<Entry>& entry) { return entry->id == id; });
    return list;
}

// A copy read back from the entry's stored form; none when either step fails.
template <class Entry>
std::shared_ptr<Entry> copyThroughStoredForm(const Entry& entry) {
    try {
        nlohmann::json stored = encodeToJSON(entry);
        return decodeFromJSON<std::shared_ptr<Entry>>(stored);
    } catch (const EncodingError&) {
        return nullptr;
    } catch (const DecodingError&) {
        return nullptr;
    }
}

template <class Entry>
std::vector<std::shared_ptr<Entry>> withDuplicate(const std::vector<std::shared_ptr<Entry>>& list, const UUID& id,
                                                  size_t maximum, bool& changed) {
    changed = false;
    auto original = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry->id == id; });
    if (original == list.end() || list.size() >= maximum) return list;
    std::shared_ptr<Entry> copy = copyThroughStoredForm(**original);
    if (!copy) return list;
    copy->id = UUID::random();
    if constexpr (std::is_same_v<Entry, ForceGenerator>) copy->trigger()->replaceId(UUID::random());
    copy->name = copy->name.get() + " Copy";
    std::vector<std::shared_ptr<Entry>> result = list;
    result.insert(result.begin() + (original - list.begin()) + 1, std::move(copy));
    changed = true;
    return result;
}

// Reads a list of at most `maximum` entries; a missing key or a value that is not a list gives
// an empty list. Mappings reach an entry by its position, so an unreadable entry is replaced by
// a fresh one made by standIn(its position), with a log line, and its neighbours stay in place.
template <class Entry, size_t Maximum, class StandIn>
std::vector<std::shared_ptr<Entry>> decodeList(const KeyedDecodingContainer& container, std::string_view key,
                                               StandIn standIn) {
    try {
        if (auto list = container.decodeIfPresent<BoundedStoredList<std::shared_ptr<Entry>, Maximum>>(key))
            return fillStandIns(std::move(list->elements), standIn);
    } catch (const DecodingError& error) {
        logLine(std::string("[ManualModSources] unreadable list: ") + error.what());
    }
    return {};
}

std::string numbered(const char* prefix, size_t index) { return prefix + std::to_string(index + 1); }

template <class Entry>
void encodeList(KeyedEncodingContainer& container, std::string_view key, const std::vector<std::shared_ptr<Entry>>& list) {
    if (!list.empty()) container.encode(key, list);
}

}  // namespace

ManualModSources::ManualModSources(Empty) : globals_(makeDefaultMacros()) {}

ManualModSources::ManualModSources() : ManualModSources(Empty{}) {
    cachedGlobals = globals_;
    cachedGlobalSequencers = globalSequencers_;
    cachedGlobalADSRs = globalADSRs_;
}

ManualModSources::~ManualModSources() = default;

template <class Entry>
void ManualModSources::publish(std::vector<std::shared_ptr<Entry>> list,
                               std::vector<std::shared_ptr<Entry>> ManualModSources::*cache) {
    renderMutexWrite([weak = weak_from_this(), list = std::move(list), cache]() mutable {
        if (auto self = weak.lock()) (self.get()->*cache).swap(list);
    });
}

void ManualModSources::setGlobals(std::vector<std::shared_ptr<ModMacro>> list) {
    objectWillChange.emit();
    globals_ = std::move(list);
    publish(globals_, &ManualModSources::cachedGlobals);
}

void ManualModSources::setGlobalSequencers(std::vector<std::shared_ptr<GlobalSequencer>> list) {
    objectWillChange.emit();
    globalSequencers_ = std::move(list);
    publish(globalSequencers_, &ManualModSources::cachedGlobalSequencers);
}

void ManualModSources::setForceGenerators(std::vector<std::shared_ptr<ForceGenerator>> list) {
    objectWillChange.emit();
    forceGenerators_ = std::move(list);
    publish(forceGenerators_, &ManualModSources::cachedForceGenerators);
}

void ManualModSources::setGlobalValues(std::vector<std::shared_ptr<GlobalValue>> list) {
    objectWillChange.emit();
    globalValues_ = std::move(list);
    publish(globalValues_, &ManualModSources::cachedGlobalValues);
}

void ManualModSources::setGlobalLFOs(std::vector<std::shared_ptr<GlobalLFO>> list) {
    objectWillChange.emit();
    globalLFOs_ = std::move(list);
    publish(globalLFOs_, &ManualModSources::cachedGlobalLFOs);
}

void ManualModSources::setGlobalADSRs(std::vector<std::shared_ptr<GlobalADSR>> list) {
    objectWillChange.emit();
    globalADSRs_ = std::move(list);
    publish(globalADSRs_, &ManualModSources::cachedGlobalADSRs);
}

void ManualModSources::setHasMods(Track::Mods mods) {
    objectWillChange.emit();
    hasMods_ = mods;
}

void ManualModSources::setHasGlobalSequencers(Track::GlobalSequencers sequencers) {
    objectWillChange.emit();
    hasGlobalSequencers_ = sequencers;
}

std::shared_ptr<GlobalLFO> ManualModSources::addGlobalLFO() {
    if (globalLFOs_.size() >= maximumGlobalLFOs) return nullptr;
    auto entry = GlobalLFO::create("Global LFO " + std::to_string(globalLFOs_.size() + 1));
    auto list = globalLFOs_;
    list.push_back(entry);
    setGlobalLFOs(std::move(list));
    objectWillChange.emit();
    return entry;
}

std::shared_ptr<GlobalSequencer> ManualModSources::addGlobalSequencer() {
    if (globalSequencers_.size() >= maximumGlobalSequencers) return nullptr;
    auto entry = std::make_shared<GlobalSequencer>("Global SEQ " + std::to_string(globalSequencers_.size() + 1));
    auto list = globalSequencers_;
    list.push_back(entry);
    setGlobalSequencers(std::move(list));
    objectWillChange.emit();
    return entry;
}

std::shared_ptr<GlobalValue> ManualModSources::addGlobalValue() {
    if (globalValues_.size() >= maximumGlobalValues) return nullptr;
    auto entry = GlobalValue::create("Global Signal " + std::to_string(globalValues_.size() + 1));
    auto list = globalValues_;
    list.push_back(entry);
    setGlobalValues(std::move(list));
    objectWillChange.emit();
    return entry;
}

std::shared_ptr<GlobalADSR> ManualModSources::addGlobalADSR() {
    if (globalADSRs_.size() >= maximumGlobalADSRs) return nullptr;
    auto entry = std::make_shared<GlobalADSR>("Global ADSR " + std::to_string(globalADSRs_.size() + 1));
    auto list = globalADSRs_;
    list.push_back(entry);
    setGlobalADSRs(std::move(list));
    objectWillChange.emit();
    return entry;
}

std::shared_ptr<ForceGenerator> ManualModSources::addForceGenerator() {
    if (forceGenerators_.size() >= maximumForceGenerators) return nullptr;
    auto entry = std::make_shared<ForceGenerator>("Force " + std::to_string(forceGenerators_.size() + 1));
    auto list = forceGenerators_;
    list.push_back(entry);
    setForceGenerators(std::move(list));
    objectWillChange.emit();
    return entry;
}

std::shared_ptr<ForceGenerator> ManualModSources::addAudioBandForceGenerator(int64_t band) {
    auto generator = addForceGenerator();
    if (!generator || band < 0) return generator;
    if (band == 0 || band == 1) {
        generator->name = band == 0 ? "Kick Force" : "Snare Force";
        generator->applyPreset(band == 0 ? ForceGeneratorPreset::kick : ForceGeneratorPreset::snare);
        generator->updateTrajectory();
    }
    generator->trigger()->setMap(ParameterSourceData(ParameterSource::audio, band));
    return generator;
}

void ManualModSources::removeGlobalLFO(const UUID& id) {
    setGlobalLFOs(withoutId(globalLFOs_, id));
    objectWillChange.emit();
}

void ManualModSources::removeGlobalSequencer(const UUID& id) {
    setGlobalSequencers(withoutId(globalSequencers_, id));
    objectWillChange.emit();
}

void ManualModSources::removeGlobalValue(const UUID& id) {
    setGlobalValues(withoutId(globalValues_, id));
    objectWillChange.emit();
}

void ManualModSources::removeForceGenerator(const UUID& id) {
    setForceGenerators(withoutId(forceGenerators_, id));
    objectWillChange.emit();
}

void ManualModSources::duplicateGlobalLFO(const UUID& id) {
    bool changed = false;
    auto list = withDuplicate(globalLFOs_, id, maximumGlobalLFOs, changed);
    if (!changed) return;
    setGlobalLFOs(std::move(list));
    objectWillChange.emit();
}

void ManualModSources::duplicateGlobalSequencer(const UUID& id) {
    bool changed = false;
    auto list = withDuplicate(globalSequencers_, id, maximumGlobalSequencers, changed);
    if (!changed) return;
    setGlobalSequencers(std::move(list));
    objectWillChange.emit();
}

void ManualModSources::duplicateGlobalValue(const UUID& id) {
    bool changed = false;
    auto list = withDuplicate(globalValues_, id, maximumGlobalValues, changed);
    if (!changed) return;
    setGlobalValues(std::move(list));
    objectWillChange.emit();
}

void ManualModSources::duplicateForceGenerator(const UUID& id) {
    bool changed = false;
    auto list = withDuplicate(forceGenerators_, id, maximumForceGenerators, changed);
    if (!changed) return;
    setForceGenerators(std::move(list));
    objectWillChange.emit();
}

int64_t ManualModSources::resolveGlobalSequencerChannel() {
    return resolveGlobalSequencerChannel(UserDefaults::standard());
}

int64_t ManualModSources::resolveGlobalSequencerChannel(UserDefaults& defaults) {
    int64_t channel = defaults.integerForKey("modMapping.lastGlobalSequencerChannel");
    if (channel >= 0 && static_cast<uint64_t>(channel) < globalSequencers_.size()) return channel;
    if (globalSequencers_.empty()) addGlobalSequencer();
    return 0;
}

void ManualModSources::updateGlobalModulations(Project* project) {
    for (const auto& macro : cachedGlobals) {
        FloatValue& value = *macro->midiValue();
        value.updateForFrame(nullptr, project, nullptr);
        macro->setRenderedValue(value.renderedValue());
    }
    for (const auto& lfo : cachedGlobalLFOs) lfo->update(project);
    for (const auto& value : cachedGlobalValues) value->update(project);
}

std::shared_ptr<ManualModSources> ManualModSources::decode(const Decoder& decoder) {
    auto sources = std::shared_ptr<ManualModSources>(new ManualModSources(Empty{}));
    KeyedDecodingContainer container = decoder.container();

    std::vector<std::shared_ptr<ModMacro>> macros;
    bool haveList = false;
    try {
        using Macros = BoundedStoredList<std::shared_ptr<ModMacro>, limits::maximumGlobalMacros>;
        if (auto list = container.decodeIfPresent<Macros>("globals")) {
            macros = fillStandIns(std::move(list->elements), 
                [](size_t i) { return std::make_shared<ModMacro>(numbered("Global ", i), 0); });
            haveList = true;
        }
    } catch (const DecodingError&) {
    }
    if (!haveList) {
        for (int k = 1; k <= 8; ++k) {
            std::shared_ptr<ModMacro> macro;
            try {
                macro = container.decodeIfPresent<std::shared_ptr<ModMacro>>("global" + std::to_string(k)).value_or(nullptr);
            } catch (const DecodingError&) {
            }
            macros.push_back(macro ? macro : std::make_shared<ModMacro>("", 0));
        }
    }
    sources->globals_ = std::move(macros);

    std::shared_ptr<ModMacro> color;
    try {
        color = container.decodeIfPresent<std::shared_ptr<ModMacro>>("color").value_or(nullptr);
    } catch (const DecodingError&) {
    }
    if (color && !sources->globals_.empty()) {
        ModMacro& first = *sources->globals_.front();
        first.setValueWhileUnshared(color->value());
        first.setRenderedValue(color->value());
        if (!color->name().empty() && color->name() != "Color") first.setName(color->name());
    }

    sources->globalSequencers_ = decodeList<GlobalSequencer, maximumGlobalSequencers>(
        container, "globalSequencers", [](size_t i) { return std::make_shared<GlobalSequencer>(numbered("Global SEQ ", i)); });
    sources->forceGenerators_ = decodeList<ForceGenerator, maximumForceGenerators>(
        container, "forceGenerators", [](size_t i) { return std::make_shared<ForceGenerator>(numbered("Force ", i)); });
    sources->globalLFOs_ = decodeList<GlobalLFO, maximumGlobalLFOs>(
        container, "globalLFOs", [](size_t i) { return GlobalLFO::create(numbered("Global LFO ", i)); });
    sources->globalValues_ = decodeList<GlobalValue, maximumGlobalValues>(
        container, "globalValues", [](size_t i) { return GlobalValue::create(numbered("Global Signal ", i)); });
    sources->globalADSRs_ = decodeList<GlobalADSR, maximumGlobalADSRs>(
        container, "globalADSRs", [](size_t i) { return std::make_shared<GlobalADSR>(numbered("Global ADSR ", i)); });

    // Nobody else can see the new container yet: its render-side lists are filled here, once,
    // and not through the setters, whose posted writes would land later and race with this.
    sources->cachedGlobals = sources->globals_;
    sources->cachedGlobalSequencers = sources->globalSequencers_;
    sources->cachedForceGenerators = sources->forceGenerators_;
    sources->cachedGlobalValues = sources->globalValues_;
    sources->cachedGlobalLFOs = sources->globalLFOs_;
    sources->cachedGlobalADSRs = sources->globalADSRs_;
    return sources;
}

void ManualModSources::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    // Readers that predate "globals" find the first eight macros under the older keys. Only what
    // they require goes there (name and value), so the copies never double a macro's mappings
    // or a long name.
    for (size_t k = 1; k <= 8 && k <= globals_.size(); ++k) {
        Encoder legacy = container.encoderForKey("global" + std::to_string(k));
        globals_[k - 1]->encodeLegacyCopy(legacy);
    }
    container.encode("globals", globals_);
    encodeList(container, "globalSequencers", globalSequencers_);
    encodeList(container, "forceGenerators", forceGenerators_);
    encodeList(container, "globalLFOs", globalLFOs_);
    encodeList(container, "globalValues", globalValues_);
    encodeList(container, "globalADSRs", globalADSRs_);
}

}  // namespace quillora
