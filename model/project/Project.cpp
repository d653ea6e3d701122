#include "model/project/Project.h"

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
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/uuid/UUID.h"

namespace quillora {
namespace {

constexpr const char* labelSeparator = " \u203A ";

// The slot with this id in one of the chain's own lists, or none.
const VideoEffect* slotInChain(const Chain& chain, const UUID& effectId) {
    for (const Chain::EffectList* list :
         {&chain.preFeedback.get(), &chain.videoEffects.get(), &chain.postFeedback.get()})
        for (const auto& slot : *list)
            if (slot && slot->id == effectId) return slot.get();
    return nullptr;
}

}  // namespace

std::shared_ptr<Project> Project::create() {
    auto project = std::make_shared<Project>(Token{});
    project->mirrorRenderCopies();
    return project;
}

Project::Project(Token)
    : time_(std::make_shared<GlobalTime>()),
      midiManager_(std::make_shared<MIDIParameterMappings>()),
      modSources_(std::make_shared<ManualModSources>()) {}

Project::~Project() = default;

namespace {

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
    replaceBetweenFrames(midiManager_, manager);
}

void Project::setTimeline(std::shared_ptr<TimelineAutomation> timeline) { replaceBetweenFrames(timeline_, timeline); }

void Project::mirrorRenderCopies() {
    auto mirror = [weak = weak_from_this()](const std::vector<std::shared_ptr<Chain>>& chains) {
        renderMutexWrite([weak, chains] {
            auto self = weak.lock();
            if (!self) return;
            // The replaced list is released on the main thread, not inside a frame.
            MainQueue::async([old = std::exchange(self->cachedEmbeddedChains_, chains)] {});
        });
    };
    embeddedChainsSubscription_ = embeddedChains.sink(std::move(mirror));
    // Called before the new value is stored, so the published value is still the old one.
    hdrEnabledSubscription_ = hdrEnabled.sink([this, weak = weak_from_this()](bool enabled) {
        if (enabled == hdrEnabled.get()) return;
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
    for (const auto& track : tracks.get()) {
        if (!track) continue;
        for (const auto& chain : track->modules()) {
            if (!chain) continue;
            if (const VideoEffect* slot = slotInChain(*chain, effectId))
                return track->name.get() + labelSeparator + chain->name.get() + labelSeparator + slot->name();
        }
    }
    for (const auto& chain : embeddedChains.get()) {
        if (!chain) continue;
        if (const VideoEffect* slot = slotInChain(*chain, effectId))
            return chain->name.get() + labelSeparator + slot->name();
    }
    return "Effect (missing)";
}

std::string Project::chainOutputLabel(const UUID& chainId) const {
    for (const auto& track : tracks.get()) {
        if (!track) continue;
        for (const auto& chain : track->modules())
            if (chain && chain->id == chainId) return track->name.get() + labelSeparator + chain->name.get();
    }
    for (const auto& chain : embeddedChains.get())
        if (chain && chain->id == chainId) return chain->name.get();
    return "Chain (missing)";
}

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

void Project::updateGlobalModulations() { modSources_->updateGlobalModulations(this); }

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
