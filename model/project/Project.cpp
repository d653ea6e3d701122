#include "model/project/Project.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/appstate/AppState.h"
#include "model/appstate/PreviewedEffect.h"
#include "model/chain/Chain.h"
#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/ManualModSources.h"
#include "model/parameters/ProjectIndexEntries.h"
#include "model/sources/AudioAnalysisTable.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/TimelineAutomation.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/TrackColor.h"
#include "model/values/FloatValue.h"
#include "model/values/TextureTapEntries.h"
#include "platform/dispatch/DelayedWork.h"
#include "platform/notify/NotificationCenter.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/log/Log.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/uuid/UUID.h"

namespace quillora {

std::shared_ptr<Project> Project::createUnshared() {
    auto project = std::make_shared<Project>(Token{});
    project->mirrorRenderCopies();
    return project;
}

std::shared_ptr<Project> Project::create() {
    auto project = createUnshared();
    project->renderSideShared_ = true;
    return project;
}

std::shared_ptr<Project> Project::create(bool withDefaultTrack) {
    auto project = createUnshared();
    std::vector<std::shared_ptr<Track>> list;
    if (withDefaultTrack) list.push_back(Track::create());
    project->setTracks(std::move(list));
    project->setMasterTrack(makeMasterTrack());
    project->renderSideShared_ = true;
    return project;
}

std::shared_ptr<Track> Project::makeMasterTrack() {
    auto chain = Chain::createWithEffects({});
    chain->name = "Master Chain";
    chain->isExpanded = true;
    auto track = Track::create({chain}, true, true);
    track->name = "Master Output";
    track->color = TrackColor::orange;
    return track;
}

Project::Project(Token)
    : masterOutputValue(FloatValue::create(1.0f)),
      globalTimeValue(FloatValue::create(0.5f)),
      time_(std::make_shared<GlobalTime>()),
      midiManager_(std::make_shared<MIDIParameterMappings>()),
      modSources_(std::make_shared<ManualModSources>()) {
    // Made once and never replaced: the render side lays previews over the chain with it.
    previewMixer = ISFMixer::create(ISFMixer::defaultLayerBlendMode(), false);
}

Project::~Project() = default;

namespace {

// The tempo control's range: 20 to 300 BPM over 0…1.
constexpr double slowestTempo = 20.0;
constexpr double tempoSpan = 280.0;

float tempoControlValue(double bpm) { return static_cast<float>((bpm - slowestTempo) / tempoSpan); }

// Replaces a container that both the main thread (edits) and the frame (its render-side
// lists) reach through one pointer. A posted write would leave main-thread code editing the
// old container until the queue ran, and swap the pointer under its readers; so the swap
// happens at once, between frames. The caller waits for a running frame to end: this is a
// load-time operation. The replaced object is released by the caller, outside the lock.
template <class T>
void replaceBetweenFrames(std::shared_ptr<T>& field, std::shared_ptr<T>& value) {
    if (isInRenderPass()) {
        field.swap(value);
        return;
    }
    std::lock_guard lock(renderMutex());
    field.swap(value);
}

}  // namespace

void Project::setMidiManager(std::shared_ptr<MIDIParameterMappings> manager) {
    std::lock_guard inputLock(midiManagerInputLock_);
    replaceBetweenFrames(midiManager_, manager);
}

std::shared_ptr<MIDIParameterMappings> Project::midiManagerForInput() const {
    std::lock_guard inputLock(midiManagerInputLock_);
    return midiManager_;
}

void Project::setTimeline(std::shared_ptr<TimelineAutomation> timeline) { replaceBetweenFrames(timeline_, timeline); }

void Project::mirrorRenderCopies() {
    auto mirror = [weak = weak_from_this()](const std::vector<std::shared_ptr<Chain>>& chains) {
        if (auto self = weak.lock(); self && !self->renderSideShared_) {
            self->cachedEmbeddedChains_ = chains;
            return;
        }
        renderMutexWrite([weak, chains] {
            auto self = weak.lock();
            if (!self) return;
            // The replaced list is released on the main thread, not inside a frame.
            MainQueue::async([old = std::exchange(self->cachedEmbeddedChains_, chains)] {});
        });
    };
    embeddedChainsSubscription_ = embeddedChains.sink(std::move(mirror));
    // Runs with the new list before it is stored; the index rebuild follows in tracksDidSet.
    tracksSubscription_ = tracks.sink([weak = weak_from_this()](const std::vector<std::shared_ptr<Track>>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) list[i]->trackIndex = static_cast<int64_t>(i);
        NotificationCenter::defaultCenter().post("PingMIDIUpdate");
        if (auto self = weak.lock(); self && !self->renderSideShared_) {
            self->cachedTracks_ = list;
            return;
        }
        renderMutexWrite([weak, list] {
            auto self = weak.lock();
            if (!self) return;
            MainQueue::async([old = std::exchange(self->cachedTracks_, list)] {});
        });
    });
    masterTrackSubscription_ = masterTrack.sink([weak = weak_from_this()](const std::shared_ptr<Track>& track) {
        if (auto self = weak.lock(); self && !self->renderSideShared_) {
            self->cachedMasterTrack_ = track;
            return;
        }
        renderMutexWrite([weak, track] {
            auto self = weak.lock();
            if (!self) return;
            MainQueue::async([old = std::exchange(self->cachedMasterTrack_, track)] {});
        });
    });
    // Called before the new value is stored, so the published value is still the old one.
    hdrEnabledSubscription_ = hdrEnabled.sink([this, weak = weak_from_this()](bool enabled) {
        if (enabled == hdrEnabled.get()) return;
        if (!renderSideShared_) {
            cachedHDREnabled = enabled;
            return;
        }
        renderMutexWrite([weak, enabled] {
            if (auto self = weak.lock()) self->cachedHDREnabled = enabled;
        });
    });
}

Chain* Project::cachedEmbeddedChain(const UUID& chainId) const {
    for (const auto& chain : cachedEmbeddedChains_)
        if (chain && chain->id == chainId) return chain.get();
    return nullptr;
}

void Project::setAppState(std::weak_ptr<AppState> appState) {
    appState_ = appState;
    renderMutexWrite([weak = weak_from_this(), appState = std::move(appState)] {
        if (auto self = weak.lock()) self->cachedAppState_ = appState;
    });
}

std::string Project::effectOutputLabel(const UUID& effectId) const {
    return TextureTaps::effectLocationLabel(*this, effectId);
}

std::string Project::chainOutputLabel(const UUID& chainId) const { return TextureTaps::chainLocationLabel(*this, chainId); }

std::shared_ptr<const PreviewedEffect> Project::previewedEffectForChain(const Project* project, const Chain& chain) {
    if (!project) return nullptr;
    std::shared_ptr<AppState> appState = project->cachedAppState_.lock();
    if (!appState || !appState->cachedPreviewedFX) return nullptr;
    const std::shared_ptr<const PreviewedEffect>& previewed = appState->cachedPreviewedFX;
    if (!previewed->targetId || *previewed->targetId != chain.id) return nullptr;
    return previewed;
}

void Project::setModSources(std::shared_ptr<ManualModSources> sources) {
    if (!sources) return;
    replaceBetweenFrames(modSources_, sources);
    // Released on the main thread, never inside a frame.
    if (isInRenderPass()) MainQueue::async([old = std::move(sources)] {});
}

std::shared_ptr<ManualModSources> Project::decodeModSources(const KeyedDecodingContainer& container) {
    if (auto sources = container.decodeIfPresent<std::shared_ptr<ManualModSources>>("mod_sources")) return *sources;
    return std::make_shared<ManualModSources>();
}

void Project::encodeModSources(KeyedEncodingContainer& container) const {
    container.encode("mod_sources", *modSources_);
}

void Project::setTimelineBeatStep(TimelineBeatStep step) {
    renderMutexWrite([weak = weak_from_this(), step = std::move(step)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->timelineBeatStep_.swap(step);
        MainQueue::async([old = std::move(step)] {});
    });
}

double Project::scaleBeat(double rawBeat) {
    // A NaN previous beat (no frame yet) fails both comparisons and so jumps.
    double delta = rawBeat - lastRawBeatTime;
    if (delta > -0.5 && delta < 4.0)
        scaledBeatTime += delta * static_cast<double>(renderTempoSpeed);
    else
        scaledBeatTime = rawBeat;
    lastRawBeatTime = rawBeat;
    return scaledBeatTime;
}

void Project::advanceTimeBase(double rawBeat, float tempo) {
    double beat = renderTempoSpeed != 1.0f ? scaleBeat(rawBeat) : rawBeat;
    BeatStep step{beat, false};
    if (timelineBeatStep_) step = timelineBeatStep_(beat);
    if (step.restarted) time_->reset();
    float audioLow = 0;
    float audioHigh = 0;
    if (auto analysis = audioAnalysis.lock()) {
        audioLow = analysis->detectorLevel(0);
        audioHigh = analysis->detectorLevel(1);
    }
    time_->update(static_cast<float>(step.beat), renderTempoSpeed * tempo, audioLow, audioHigh);
}

void Project::setTracks(std::vector<std::shared_ptr<Track>> list) {
    tracks = std::move(list);
    tracksDidSet();
}

void Project::tracksDidSet() {
    if (isDecodingProject) logf("[PROJECT] world adoption deferred until the project is read");
    refreshParameterIndex();
}

void Project::setMasterTrack(std::shared_ptr<Track> track) {
    masterTrack = std::move(track);
    masterTrackDidSet();
}

void Project::masterTrackDidSet() { refreshParameterIndex(); }

std::vector<std::shared_ptr<Chain>> Project::chainsOfTracks(const std::vector<std::shared_ptr<Track>>& list) {
    std::vector<std::shared_ptr<Chain>> chains;
    for (const auto& track : list)
        if (track) chains.insert(chains.end(), track->modules().begin(), track->modules().end());
    return chains;
}

void Project::resetForNewProject() {
    ++contentGeneration;
    NotificationCenter::defaultCenter().post("Project.contentReplaced", this);
    for (const auto& track : tracks.get())
        if (track) track->tearDown();
    if (masterTrack.get()) masterTrack.get()->tearDown();
    retainedParts.clear();
    visionState.reset();
    projectionSurface = std::make_shared<ProjectionSurface>();
    setTracks({});
    setMidiManager(std::make_shared<MIDIParameterMappings>());
    objectWillChange.emit();
    stopAutosaveTimer();
    bpm = 120;
    globalTimeValue->setValue(tempoControlValue(bpm));
    lastSentGlobalTimeBPM = -1;
}

void Project::adoptContent(Project& decoded) {
    ++contentGeneration;
    NotificationCenter::defaultCenter().post("Project.contentReplaced", this);
    for (const auto& track : tracks.get())
        if (track) track->tearDown();
    if (masterTrack.get()) masterTrack.get()->tearDown();
    retainedParts = decoded.retainedParts;
    visionState = decoded.visionState;
    projectionSurface = decoded.projectionSurface ? decoded.projectionSurface : std::make_shared<ProjectionSurface>();
    setTracks(decoded.tracks.get());
    setMasterTrack(decoded.masterTrack.get());
    projectionSurface->migrateTrackMappings(tracks.get());
    for (const auto& chain : chainsOfTracks(tracks.get())) {
        try {
            chain->savedState = encodeToBytes(*chain);
        } catch (const EncodingError&) {
            chain->savedState.reset();
        }
    }
    setModSources(decoded.modSources_);
    embeddedChains = decoded.embeddedChains.get();
    // The frame evaluates both controls through these pointers: swapped between frames.
    std::shared_ptr<FloatValue> masterValue = decoded.masterOutputValue;
    replaceBetweenFrames(masterOutputValue, masterValue);
    formatVersion = decoded.formatVersion;
    preMigrationBackup = decoded.preMigrationBackup;
    preWorldMigrationBackup = decoded.preWorldMigrationBackup;
    didMigrateLegacyPointBehaviour = decoded.didMigrateLegacyPointBehaviour;
    refreshParameterIndex();
    refreshActiveMods();
    projectRenderSize = decoded.projectRenderSize;
    hdrEnabled = decoded.hdrEnabled.get();
    oscAddressScales = decoded.oscAddressScales;
    artnetChannelScales = decoded.artnetChannelScales;
    bpm = decoded.bpm;
    std::shared_ptr<FloatValue> timeValue = decoded.globalTimeValue;
    replaceBetweenFrames(globalTimeValue, timeValue);
    globalTimeValue->setValue(tempoControlValue(bpm));
    lastSentGlobalTimeBPM = -1;
}

void Project::attach(std::weak_ptr<AppState> appState) {
    setAppState(std::move(appState));
    refreshParameterIndex();
    NotificationCenter::defaultCenter().post("PingMIDIUpdate");
    refreshActiveMods();
    // Not clamped: a stored tempo outside 20…300 keeps its value beyond the control's range.
    globalTimeValue->setValue(tempoControlValue(bpm));
}

void Project::updateGlobalModulations() { modSources_->updateGlobalModulations(this); }

namespace {

// The tempo control under an outside clock: 0.5 is normal speed, 0 stops, 1 doubles.
float tempoSpeed(float value) {
    if (std::isnan(value) || value >= 1.0f) return 2.0f;
    if (value < 0.0f) return 0.0f;
    if (value <= 0.5f) return 2.0f * value;
    return 1.0f + 2.0f * (value - 0.5f);
}

}  // namespace

void Project::updateGlobalModulations(TempoRequest requestTempo) {
    masterOutputValue->updateForFrame(nullptr, this, nullptr);
    if (masterOutputValue->isMappedOnRenderThread()) {
        float level = masterOutputValue->renderedValue();
        renderMasterOutput.store(level, std::memory_order_relaxed);
        // The published level belongs to the main thread: hand it over when it changed.
        if (!(level == lastPostedMasterOutput_)) {
            lastPostedMasterOutput_ = level;
            MainQueue::async([weak = weak_from_this(), level] {
                if (auto self = weak.lock()) self->masterOutput = level;
            });
        }
    }

    globalTimeValue->updateForFrame(nullptr, this, nullptr);
    float value = globalTimeValue->renderedValue();
    if (isTempoExternallySynced) {
        renderTempoSpeed = tempoSpeed(value);
    } else {
        renderTempoSpeed = 1.0f;
        if (globalTimeValue->isMappedOnRenderThread()) {
            double clamped = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
            double requested = slowestTempo + tempoSpan * clamped;
            if (std::abs(requested - lastSentGlobalTimeBPM) > 0.5) {
                lastSentGlobalTimeBPM = requested;
                MainQueue::async([requestTempo = std::move(requestTempo), requested] {
                    if (requestTempo) requestTempo(requested);
                });
            }
        }
    }
    modSources_->updateGlobalModulations(this);
}

void Project::refreshActiveMods() {
    Track::Mods mods;
    Track::GlobalSequencers sequencers;
    for (const auto& track : tracks.get()) {
        if (!track) continue;
        track->refreshActiveMods();
        mods.formUnion(track->activeMods());
        sequencers.formUnion(track->activeGlobalSequencers());
    }
    modSources_->setHasMods(mods);
    modSources_->setHasGlobalSequencers(sequencers);
    objectWillChange.emit();
}

void Project::refreshParameterIndex() { parameterIndex = ProjectIndexEntries::buildIndex(*this); }

}  // namespace quillora
