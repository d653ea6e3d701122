#include "model/parameters/ProjectIndexEntries.h"

#include "model/chain/Chain.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/modulation/ProjectParameterIndex.h"
#include "model/parameters/IndexRows.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/parameters/TrackIndexEntries.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/project/Project.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

using F = ProjectIndexEntries::Fields;

constexpr IndexRow<F> fixedRows[] = {
    IndexRow<F>::flag("Scene Next", &F::sceneNextTrigger),
    IndexRow<F>::flag("Scene Prev", &F::scenePrevTrigger),
    IndexRow<F>::flag("Scene Random", &F::sceneRandomTrigger),
    IndexRow<F>::number("Scene Select", &F::sceneSelect),
    IndexRow<F>::flag("Eject All", &F::ejectAllTrigger),
    IndexRow<F>::flag("Timeline Play", &F::timelinePlayTrigger),
    IndexRow<F>::flag("Timeline Stop", &F::timelineStopTrigger),
    IndexRow<F>::flag("Timeline Record", &F::timelineRecordTrigger),
};

void noteLane(std::unordered_set<UUID>& lanes, const std::optional<ParameterSourceData>& map) {
    if (map && map->source == ParameterSource::timeline && map->timelineLaneId) lanes.insert(*map->timelineLaneId);
}

void noteParameters(std::unordered_set<UUID>& lanes, const std::vector<std::shared_ptr<Parameter>>& parameters) {
    for (const auto& parameter : parameters) {
        if (!parameter) continue;
        if (auto* number = parameter->value.get<FloatValue>()) noteLane(lanes, number->map());
        if (auto* flag = parameter->value.get<BoolValue>()) noteLane(lanes, flag->map());
    }
}

// Main thread: the published renderer; the render-side copy belongs to the render-write thread.
void noteSlot(std::unordered_set<UUID>& lanes, const VideoEffect& slot) {
    const ISFRenderWrapper& renderer = slot.renderer.get();
    noteParameters(lanes, VideoEffectIndexEntries::sceneParameters(renderer));
    if (renderer.kind() != ISFRenderWrapper::Kind::gpuEffect) return;
    auto* source = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get());
    if (!source) return;
    VideoEffectIndexEntries::Renderer fields = source->indexRenderer();
    if (auto* native = std::get_if<VideoEffectIndexEntries::NativeEffect>(&fields))
        noteParameters(lanes, native->parameters);
}

}  // namespace

std::vector<ParameterIndexEntry> ProjectIndexEntries::entries(const Fields& project) {
    std::vector<ParameterIndexEntry> list;
    for (const auto& track : project.tracks)
        if (track) TrackIndexEntries::appendTo(list, TrackIndexEntries::fieldsOf(*track), "");
    if (project.masterTrack) TrackIndexEntries::appendTo(list, TrackIndexEntries::fieldsOf(*project.masterTrack), "");
    if (project.masterOutputValue)
        list.push_back(ParameterIndexEntry::initFloat(project.masterOutputValue, "Master Output"));
    if (project.globalTimeValue)
        list.push_back(ParameterIndexEntry::initFloat(project.globalTimeValue, "Global Time (BPM)"));
    for (size_t i = 0; i < project.globalMacroMidiValues.size(); ++i)
        if (const auto& value = project.globalMacroMidiValues[i])
            list.push_back(ParameterIndexEntry::initFloat(value, "Global Mod " + std::to_string(i + 1) + " MIDI"));
    for (size_t i = 0; i < project.snapshotTriggers.size(); ++i)
        if (const auto& trigger = project.snapshotTriggers[i])
            list.push_back(ParameterIndexEntry::initBool(trigger, "Snapshot " + std::to_string(i + 1)));
    appendRows<F>(list, project, fixedRows, "");
    for (size_t i = 0; i < project.scenes.size(); ++i)
        if (const auto& trigger = project.scenes[i].trigger)
            list.push_back(ParameterIndexEntry::initBool(
                trigger, "Scene " + std::to_string(i + 1) + " (" + project.scenes[i].name + ")"));
    if (project.synth) appendEntries(list, SynthIndexEntries::entries(*project.synth, "Synth"));
    if (project.soundDesign) appendEntries(list, project.soundDesign->parameterIndexEntries("Sound"));
    if (project.world3D) appendEntries(list, project.world3D->parameterIndexEntries("World"));
    return list;
}

std::vector<ParameterIndexEntry> ProjectIndexEntries::entries(const Project& project) {
    return entries(fieldsOf(project));
}

ProjectIndexEntries::Fields ProjectIndexEntries::fieldsOf(const Project& project) {
    Fields fields;
    fields.tracks = project.tracks.get();
    // The walk only reads the sources; the project hands them out through a non-const accessor.
    for (const auto& macro : const_cast<Project&>(project).modSources().globals())
        if (macro) fields.globalMacroMidiValues.push_back(macro->midiValue());
    return fields;
}

IndexLayout<ProjectIndexEntries::Fields> ProjectIndexEntries::fixedLayout() { return {fixedRows, {}}; }

ProjectParameterIndex ProjectIndexEntries::buildIndex(const Project& project) {
    return ProjectParameterIndex::init(project);
}

std::unordered_set<UUID> ProjectIndexEntries::timelineLaneIdsInUse(const Project& project) {
    std::unordered_set<UUID> lanes;
    std::vector<std::shared_ptr<Track>> tracks = project.tracks.get();
    for (const auto& track : tracks) {
        if (!track) continue;
        for (const auto& chain : track->modules()) {
            if (!chain) continue;
            for (const auto* list : {&chain->videoEffects.get(), &chain->preFeedback.get(), &chain->postFeedback.get()})
                for (const auto& slot : *list)
                    if (slot) noteSlot(lanes, *slot);
        }
    }
    return lanes;
}

}  // namespace quillora
