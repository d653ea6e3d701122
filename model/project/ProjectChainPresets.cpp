#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "model/appstate/AddTarget.h"
#include "model/appstate/AppState.h"
#include "model/chain/Chain.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/RendererPayload.h"
#include "model/project/LockedEffectEdits.h"
#include "model/project/Project.h"
#include "model/track/ChainPreset.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/undo/UndoManager.h"

namespace quillora {
namespace {

using EffectList = std::vector<std::shared_ptr<VideoEffect>>;

// Copies through the stored form with fresh identifiers; a slot that cannot be copied is left out.
EffectList freshCopies(const EffectList& slots) {
    EffectList copies;
    for (const auto& slot : slots)
        if (auto copy = slot ? slot->duplicate() : nullptr) copies.push_back(std::move(copy));
    return copies;
}

// Track-level effects saved with a chain come in at half strength, so they do not swamp it.
void halveBlendControls(const EffectList& slots) {
    static constexpr std::array<std::string_view, 5> blendNames{"opacity", "amount", "mix", "strength", "feedback"};
    for (const auto& slot : slots) {
        const ISFRenderWrapper& renderer = slot->renderer.get();
        auto* scene = dynamic_cast<const RendererIndexSource*>(renderer.payloadObject().get());
        if (!scene) continue;
        for (const auto& parameter : scene->indexSceneParameters()) {
            if (!parameter) continue;
            std::string lower = parameter->name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (std::find(blendNames.begin(), blendNames.end(), lower) == blendNames.end()) continue;
            if (FloatValue* value = parameter->value.template get<FloatValue>()) value->setDefaultValue(0.5f);
        }
    }
}

void appendFeedback(Chain& chain, const EffectList& slots, bool post, UndoManager* undoManager) {
    // One undoable insertion each; a slot that would make the chain hold itself is refused.
    for (const auto& slot : slots) {
        if (post)
            chain.insertPostFeedbackEffect(slot, 0, true, undoManager);
        else
            chain.insertPreFeedbackEffect(slot, 0, true, undoManager);
    }
}

}  // namespace

void Project::addChainPreset(const ChainPreset& preset, const AddTarget& target, bool isEffectBus) {
    std::shared_ptr<AppState> appState = appState_.lock();
    std::shared_ptr<UndoManager> undoHolder = appState ? appState->undoManager.lock() : nullptr;
    UndoManager* undoManager = undoHolder.get();

    std::shared_ptr<Chain> newChain = preset.chain()->deepCopy();
    if (!newChain) return;
    newChain->sourcePresetId = preset.chain()->id;

    EffectList lockedCopies = freshCopies(preset.lockedEffects);
    halveBlendControls(lockedCopies);
    // Without a saved type the chain's contents speak first.
    std::optional<TrackType> suggested = preset.chainTrackType ? std::nullopt : suggestedTrackType(*preset.chain());
    const TrackType presetType = suggested.value_or(preset.resolvedTrackType());

    switch (target.kind) {
        case AddTarget::Kind::add:
            if (target.chain) {
                target.chain->appendChainPreset(*newChain, undoManager);
                appendFeedback(*target.chain, lockedCopies, true, undoManager);
            }
            break;
        case AddTarget::Kind::addPost:
        case AddTarget::Kind::addPre:
            if (target.track)
                appendLockedEffects(*target.track, freshCopies(newChain->videoEffects.get()),
                                    target.kind == AddTarget::Kind::addPost, undoManager);
            break;
        case AddTarget::Kind::addPreFeedback:
        case AddTarget::Kind::addPostFeedback:
            if (target.chain)
                appendFeedback(*target.chain, freshCopies(newChain->videoEffects.get()),
                               target.kind == AddTarget::Kind::addPostFeedback, undoManager);
            break;
        case AddTarget::Kind::newChain:
            if (target.track) {
                target.track->addChain(newChain, true, undoManager);
                appendLockedEffects(*target.track, lockedCopies, true, undoManager);
            }
            break;
        case AddTarget::Kind::newTrack: {
            auto track = Track::create({newChain}, isEffectBus, false);
            track->setLockedEffects(lockedCopies);
            track->applyTrackType(presetType);
            track->name = newChain->name.get();
            newChain->isExpanded = true;
            addTrack(track, std::nullopt, undoManager);
            if (appState) appState->currentTrack = track;
            break;
        }
        default: break;
    }

    if (auto track = target.receivingTrack(); track && !track->trackType.get()) track->applyTrackType(presetType);
    if (appState) appState->setModalView(std::nullopt);
}

}  // namespace quillora
