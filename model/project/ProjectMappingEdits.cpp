#include <utility>

#include "model/chain/Chain.h"
#include "model/modulation/KeyboardStateManager.h"
#include "model/parameters/ParameterIDFanOut.h"
#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONCoding.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

void copyMIDIMaps(const ParameterIDFanOut& fanOut, MIDIParameterMappings& midi) {
    // Read every source before writing: a target may also be a source of another entry.
    std::vector<std::pair<UUID, ParameterMIDIMapSnapshot>> copies;
    for (const ParameterIDFanOut::Entry& entry : fanOut.entries)
        if (auto map = midi.snapshotForParameter(entry.source)) copies.emplace_back(entry.target, std::move(*map));
    for (const auto& [target, map] : copies) midi.applySnapshot(map, target);
}

}  // namespace

void Project::activateMIDIMapping(const UUID& parameterId) {
    const ParameterIndexEntry* entry = parameterIndex.find(parameterId);
    if (!entry) {
        logLine("[MIDIMAP-DEBUG-ACTIVATE] MISS param=" + parameterId.uuidString() + " is not in parameterIndex (" +
                std::to_string(parameterIndex.entries.size()) + " entries) \u2014 the mapping will stay inert");
        return;
    }
    std::optional<ParameterSourceData> previous = entry->readMap ? entry->readMap() : std::nullopt;
    ParameterSourceData midi(ParameterSource::midi, 0);
    midi.name = menuTitle(ParameterSource::midi);
    midi.channelName = "";
    midi.displayValue = true;
    midi.mappingEnabled = true;
    midi.attenuatorSource = std::nullopt;
    midi.attenuatorChannel = 0;
    midi.attenuatorEnabled = false;
    if (entry->setMap) entry->setMap(midi);
    std::string previousName = previous ? std::string(rawValue(previous->source)) : "nil";
    logLine("[MIDIMAP-DEBUG-ACTIVATE] OK \"" + entry->path + "\" source " + previousName + " \u2192 midi");
}

void Project::applyControllerSmoothing(float amount) {
    size_t mapped = 0;
    for (const auto& track : tracks.get()) {
        if (!track || !track->fader()) continue;
        track->fader()->setManualSmoothing(amount);
        if (midiManager().drivesParameter(track->fader()->id())) ++mapped;
    }
    logLine("[MIDIMAP-DEBUG-SMOOTHING] applied " + detail::shortestNumberText(amount) + " to " +
            std::to_string(tracks->size()) + " track faders (" + std::to_string(mapped) + " MIDI-mapped)");
}

KeyboardStateManager& Project::keyboardManager() {
    return keyboardManager_ ? *keyboardManager_ : KeyboardStateManager::shared();
}

void Project::setKeyboardManager(std::shared_ptr<KeyboardStateManager> manager) {
    keyboardManager_ = std::move(manager);
}

std::vector<std::shared_ptr<VideoEffect>> Project::copyEffectsWithMappings(
    const std::vector<std::shared_ptr<VideoEffect>>& effects) {
    std::vector<std::shared_ptr<VideoEffect>> copies;
    for (const auto& effect : effects)
        if (auto copy = effect ? effect->duplicate() : nullptr) copies.push_back(std::move(copy));
    if (copies.size() != effects.size()) return copies;
    if (auto fanOut = ParameterIDFanOut::betweenEffectLists(effects, copies)) {
        copyMIDIMaps(*fanOut, midiManager());
        keyboardManager().applyFanOut(*fanOut);
    }
    return copies;
}

void Project::copyChainMappings(const Chain& source, const Chain& target) {
    auto fanOut = ParameterIDFanOut::betweenChains(source, target);
    if (!fanOut) return;
    copyMIDIMaps(*fanOut, midiManager());
    keyboardManager().applyFanOut(*fanOut);
}

std::shared_ptr<VideoEffect> Project::duplicateEffect(const std::shared_ptr<VideoEffect>& effect) {
    std::vector<std::shared_ptr<VideoEffect>> copies = copyEffectsWithMappings({effect});
    return copies.empty() ? nullptr : std::move(copies.front());
}

std::shared_ptr<Track> Project::duplicateTrack(const std::shared_ptr<Track>& track, UndoManager* undoManager) {
    if (!track) return nullptr;
    std::shared_ptr<Track> copy = track->copy();
    if (!copy) return nullptr;
    copy->isMasterTrack = false;
    copy->name = track->name.get() + " Copy";
    const auto& from = track->modules();
    const auto& to = copy->modules();
    for (size_t index = 0; index < std::min(from.size(), to.size()); ++index)
        if (from[index] && to[index]) copyChainMappings(*from[index], *to[index]);
    const auto& list = tracks.get();
    std::optional<size_t> at;
    for (size_t index = 0; index < list.size(); ++index)
        if (list[index] == track) at = index + 1;
    addTrack(copy, at, undoManager);
    return copy;
}

void Project::ejectAll(UndoManager* undoManager) {
    std::vector<std::shared_ptr<Track>> loaded;
    for (const auto& track : tracks.get())
        if (track && track->activeChainIndexCache.get() != -1) loaded.push_back(track);
    if (loaded.empty()) return;
    if (undoManager) undoManager->beginUndoGrouping();
    // Each unload registers "Unload Chain", sets both indexes to −1 (the index cache rebuilds
    // the macros on the main queue) and tells the MIDI module.
    for (const auto& track : loaded) track->unloadChain(undoManager);
    if (undoManager) {
        undoManager->setActionName("Eject All");
        undoManager->endUndoGrouping();
    }
}

}  // namespace quillora
