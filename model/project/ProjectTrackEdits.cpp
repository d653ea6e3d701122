#include <algorithm>
#include <utility>

#include "model/appstate/AddTarget.h"
#include "model/appstate/AppState.h"
#include "model/chain/Chain.h"
#include "model/project/LockedEffectEdits.h"
#include "model/project/Project.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

void takeBlend(ISFMixer& mixer, const ISFMixer& preview) {
    mixer.blendMode = preview.blendMode.get();
    mixer.refreshActiveBlendMode();
}

}  // namespace

void Project::addTrack(std::shared_ptr<Track> track, std::optional<size_t> index, UndoManager* undoManager) {
    if (!track) return;
    std::vector<std::shared_ptr<Track>> list = tracks.get();
    size_t at = std::min(index.value_or(list.size()), list.size());
    int64_t sameColor = std::count_if(list.begin(), list.end(), [&](const std::shared_ptr<Track>& other) {
        return other && other->color.get() == track->color.get();
    });
    track->colorNuance = sameColor % 3;
    UndoManager::registerUndoAction(
        "Add Track", [self = shared_from_this(), track, undoManager] { self->removeTrack(track, undoManager); },
        undoManager, this);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), track);
    setTracks(std::move(list));
}

void Project::removeTrack(const std::shared_ptr<Track>& track, UndoManager* undoManager) {
    if (!track) return;
    std::vector<std::shared_ptr<Track>> list = tracks.get();
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<Track>& other) { return other && other->id == track->id; });
    if (found == list.end()) return;
    size_t index = static_cast<size_t>(found - list.begin());
    if (undoManager)
        UndoManager::registerUndoAction(
            "Remove Track",
            [self = shared_from_this(), track, index, undoManager] { self->addTrack(track, index, undoManager); },
            undoManager, this);
    else
        // Without an undo step nothing can bring it back.
        track->tearDown();
    if (auto appState = appState_.lock())
        if (appState->cuedTrackID() == track->id) appState->setCuedTrackID(std::nullopt);
    UUID removedId = track->id;
    std::erase_if(list, [&](const std::shared_ptr<Track>& other) { return other && other->id == removedId; });
    setTracks(std::move(list));
}

void Project::moveTrack(int64_t source, int64_t destination, UndoManager* undoManager) {
    std::vector<std::shared_ptr<Track>> list = tracks.get();
    const auto count = static_cast<int64_t>(list.size());
    if (source == destination || source < 0 || source >= count) return;
    destination = std::clamp<int64_t>(destination, 0, count - 1);
    if (source == destination) return;
    UndoManager::registerUndoAction(
        "Move Track",
        [self = shared_from_this(), source, destination, undoManager] {
            self->moveTrack(destination, source, undoManager);
        },
        undoManager, this);
    std::shared_ptr<Track> moved = list[static_cast<size_t>(source)];
    list.erase(list.begin() + source);
    list.insert(list.begin() + destination, std::move(moved));
    setTracks(std::move(list));
}

void Project::addEffect(std::shared_ptr<VideoEffect> effect, const AddTarget& target, bool asLayer,
                        const std::string& displayName) {
    if (!effect) return;
    std::shared_ptr<AppState> appState = appState_.lock();
    std::shared_ptr<UndoManager> undoHolder = appState ? appState->undoManager.lock() : nullptr;
    UndoManager* undoManager = undoHolder.get();

    if (target.kind == AddTarget::Kind::newTrack) {
        auto chain = Chain::createWithEffects({effect});
        auto track = Track::create({chain}, !asLayer, false);
        track->trackType = asLayer ? TrackType::layer : TrackType::effectBus;
        track->color = asLayer ? TrackColor::blue : TrackColor::red;
        track->name = effect->name();
        if (!track->modules().empty()) track->modules().front()->isExpanded = true;
        addTrack(track, std::nullopt, undoManager);
        if (appState) appState->currentTrack = track;
        if (asLayer && previewMixer) {
            track->mixer()->blackOut()->setIsOn(previewMixer->blackOut()->isOn());
            track->mixer()->refreshActiveBlendMode();
            takeBlend(*track->mixer(), *previewMixer);
        }
    } else {
        switch (target.kind) {
            case AddTarget::Kind::add:
                if (target.chain) {
                    bool wasEmpty = target.chain->videoEffects->empty();
                    target.chain->insertEffect(effect, 0, true, undoManager);
                    // The insertion completes on the main queue and names an empty chain after
                    // the slot; the given display name is put back after it.
                    if (wasEmpty)
                        MainQueue::async([weak = std::weak_ptr<Chain>(target.chain), displayName] {
                            if (auto chain = weak.lock())
                                if (chain->videoEffects->size() == 1) chain->name = displayName;
                        });
                }
                break;
            case AddTarget::Kind::addPost:
            case AddTarget::Kind::addPre:
                if (target.track)
                    appendLockedEffects(*target.track, {effect}, target.kind == AddTarget::Kind::addPost, undoManager);
                break;
            case AddTarget::Kind::addPreFeedback:
                if (target.chain) target.chain->insertPreFeedbackEffect(effect, 0, true, undoManager);
                break;
            case AddTarget::Kind::addPostFeedback:
                if (target.chain) target.chain->insertPostFeedbackEffect(effect, 0, true, undoManager);
                break;
            case AddTarget::Kind::newChain:
                if (target.track) target.track->addChain(Chain::createWithEffects({effect}), true, undoManager);
                break;
            default: break;
        }
        if (asLayer && previewMixer && effect->mixer()) takeBlend(*effect->mixer(), *previewMixer);
    }
    if (appState && appState->rightPane()) appState->setModalView(std::nullopt);
}

}  // namespace quillora
