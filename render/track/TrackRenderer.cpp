#include "render/track/TrackRenderer.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "model/chain/Chain.h"
#include "model/chain/ChainThumbnailManager.h"
#include "model/chain/SlotSwitchControls.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/sources/TransportStamp.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/TrackMapping.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "platform/clock/RenderClock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFVal.h"
#include "render/chain/ChainRenderer.h"
#include "render/chain/EffectSlotRenderer.h"
#include "render/isf/ISFResize.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/mixer/ISFMixerBlend.h"
#include "render/textures/QuilloraTextureManager.h"
#include "render/track/TrackRenderState.h"

namespace quillora {

namespace {

using Image = TrackRenderer::Image;

// The track's three chain-switch triggers as the switch evaluator reads them.
class TrackSwitchControls final : public SlotSwitchControls {
public:
    explicit TrackSwitchControls(const Track& track) : track_(track) {}
    const std::shared_ptr<BoolValue>& nextTrigger() const override { return track_.nextTrigger(); }
    const std::shared_ptr<BoolValue>& prevTrigger() const override { return track_.prevTrigger(); }
    const std::shared_ptr<BoolValue>& randomTrigger() const override { return track_.randomTrigger(); }
    // The easing of the crossfade as the render side set it up.
    SlotEasing effectiveEasing() const override { return track_.chainCrossfadeTransition.easing; }

private:
    const Track& track_;
};

gpu::ImageBuffer::Size pixelSize(const RenderSize& size) { return {size.size().width, size.size().height}; }

TrackRenderState& renderStateOf(Track& track) {
    if (!track.renderState) track.renderState = std::make_shared<TrackRenderState>();
    return *track.renderState;
}

bool anyMapped(const Track& track) {
    for (const auto* trigger : {&track.nextTrigger(), &track.prevTrigger(), &track.randomTrigger()})
        if (*trigger && (*trigger)->isMappedOnRenderThread()) return true;
    return false;
}

// Keeps the auto player moving and turns trigger edges into chain switches on the main queue.
void runChainSwitching(Track& track, Project& project) {
    track.updateAutoPlay(&project);
    uint64_t stamp = transportRestartStamp();
    if (stamp != track.randomPicks.triggerWatch) {
        track.randomPicks.triggerWatch = stamp;
        if (anyMapped(track))
            MainQueue::async([weak = track.weak_from_this()] {
                if (auto self = weak.lock()) self->selectFirstChain();
            });
    }
    TrackSwitchControls controls(track);
    if (auto request = track.chainSwitchEvaluator.evaluateTriggers(controls, &project, &track))
        track.performSlotSwitch(*request);
}

Image renderLockedEffects(const std::vector<std::shared_ptr<VideoEffect>>& effects, Image current, const Image& input,
                          Track& track, Project& project, const RenderSize& size) {
    for (const auto& slot : effects)
        if (slot) current = EffectSlotRenderer::render(*slot, current, input, &track, project, size, nullptr, false);
    return current;
}

// Corner offsets from the unit square's corners, in the order of the shader's inputs.
std::array<std::pair<const char*, double>, 8> cornerInputs(const TrackMapping::Snapshot& pin) {
    return {{
        {"topLeftX", pin.topLeft.x},
        {"topLeftY", pin.topLeft.y},
        {"topRightX", pin.topRight.x - 1},
        {"topRightY", pin.topRight.y},
        {"bottomRightX", pin.bottomRight.x - 1},
        {"bottomRightY", pin.bottomRight.y - 1},
        {"bottomLeftX", pin.bottomLeft.x},
        {"bottomLeftY", pin.bottomLeft.y - 1},
    }};
}

Image renderOutputMapping(Track& track, Project& project, const Image& image, const TrackMapping::Snapshot& pin,
                          const RenderSize& size) {
    TrackRenderState& state = renderStateOf(track);
    if (!state.mappingShader) state.mappingShader = ISFSceneWrapper::initBundled("QuadMapping");
    state.mappingShader->inflate(&project, true);
    const std::shared_ptr<isf::ISFGLScene>& scene = state.mappingShader->isf;
    if (!scene) return nullptr;
    for (const auto& [key, value] : cornerInputs(pin)) scene->setValueForInputKey(isf::ISFVal::makeFloat(value), key);
    scene->setFilterInputImageBuffer(image);
    return scene->allocAndRenderToBufferSized(pixelSize(size), false, 0);
}

// The live chain, or the crossfade from the previous one; `current` is the image entering it.
Image renderChains(Track& track, Project& project, Chain& active, const Image& current,
                   const PreviewedEffect* previewedEffect, const RenderSize& size, const TrackRenderer::Frame& frame) {
    std::shared_ptr<Chain> previous = track.previousModule.lock();
    if (track.transitionState == Track::TransitionState::crossfading && previous && frame.enableChainCrossfade) {
        Image previousImage;
        if (previous->cachedIsEnabled())
            previousImage = ChainRenderer::render(*previous, &track, project, current, nullptr, size);
        Image activeImage;
        if (active.cachedIsEnabled())
            activeImage = ChainRenderer::render(active, &track, project, current, previewedEffect, size);
        return TrackRenderer::crossfadeChains(track, project, previousImage, activeImage, size);
    }
    // A disabled chain lets the image through untouched.
    if (!active.cachedIsEnabled()) return current;
    Image rendered = ChainRenderer::render(active, &track, project, current, previewedEffect, size);
    if (rendered) {
        active.lastRenderedTexture = rendered;
        ChainThumbnailManager::shared().offerFrame(active, rendered);
    }
    return rendered;
}

}  // namespace

RenderSize TrackRenderer::resolveRenderSize(const Track& track, const RenderSize& size) {
    if (!track.cachedOverrideRendering()) return size;
    RenderSize resolved = track.cachedOverrideSize();
    // Assigning the ratio drops a custom size and recomputes the pixels at the override's step.
    if (!track.cachedOverrideAspectRatio() && size.aspectRatio() != resolved.aspectRatio())
        resolved.setAspectRatio(size.aspectRatio());
    return resolved;
}

bool TrackRenderer::isVisible(const Track& track, const Frame& frame) {
    if (track.mixer()->dryWet()->renderedValue() == 0) return false;
    if (track.isMasterTrack) return true;
    if (track.isMuted()->cachedRenderValue()) return false;
    bool effectBus = track.cachedTrackType() == TrackType::effectBus;
    return track.isSoloed()->cachedRenderValue() || effectBus || !frame.anyTrackSoloed;
}

bool TrackRenderer::hasPreviousChainToRender(const Track& track, const Frame& frame) {
    if (track.transitionState != Track::TransitionState::crossfading || !frame.enableChainCrossfade) return false;
    std::shared_ptr<Chain> previous = track.previousModule.lock();
    std::shared_ptr<Chain> active = track.activeChainCache().lock();
    return previous && previous != active && previous->cachedIsEnabled();
}

Image TrackRenderer::crossfadeChains(Track& track, Project& project, const Image& previousImage,
                                     const Image& activeImage, const RenderSize& size) {
    double dt = track.chainCrossfadeClock.step(RenderClock::now());
    // Read every frame, so a change of the duration control acts on a running crossfade.
    SlotTransition& transition = track.chainCrossfadeTransition;
    transition.duration = track.chainCrossfadeDuration();
    if (transition.duration > 0) transition.fraction += std::max(dt, 0.0) / transition.duration;
    TrackRenderState& state = renderStateOf(track);
    if (transition.isComplete()) {
        track.transitionState = Track::TransitionState::idle;
        if (auto previous = track.previousModule.lock()) previous->stop();
        track.previousModule.reset();
        state.chainMixer.reset();
        return activeImage;
    }
    if (!previousImage || !activeImage) return activeImage ? activeImage : previousImage;

    ISFMixer::BlendMode mode = track.cachedCrossfadeBlendMode();
    const auto& selectable = ISFMixer::selectableBlendModes();
    if (const auto& select = track.cachedCrossfadeBlendSelect()) {
        int64_t index = select->renderedValue();
        if (index >= 0 && index < static_cast<int64_t>(selectable.size())) mode = selectable[static_cast<size_t>(index)];
    }
    // The crossfade's mixer belongs to the render side alone: a new mode makes a new mixer
    // instead of announcing a published change off the main thread.
    if (!state.chainMixer || state.chainMixer->blendMode.get() != mode) state.chainMixer = ISFMixer::create(mode, true);
    return ISFMixerBlend::blend(*state.chainMixer, &project, previousImage, activeImage, &track, size, true, false,
                                nullptr, transition.easedFraction());
}

Image TrackRenderer::render(Track& track, Project& project, const Image& input,
                            const PreviewedEffect* previewedEffect, const RenderSize& size) {
    return render(track, project, input, previewedEffect, size, Frame{});
}

Image TrackRenderer::render(Track& track, Project& project, const Image& input,
                            const PreviewedEffect* previewedEffect, const RenderSize& givenSize, const Frame& frame) {
    const Image& baseOrInput = frame.base ? frame.base : input;
    std::shared_ptr<Chain> active = track.activeChainCache().lock();
    if (!active) return baseOrInput;

    runChainSwitching(track, project);

    bool cued = !track.isMasterTrack && frame.cuedTrackID && *frame.cuedTrackID == track.id;
    bool visible = isVisible(track, frame);
    bool background = !visible && (track.cachedBackgroundRender() ||
                                   (frame.keepLiveSourcesAlive && active->cachedHasLiveSource()) || cued);
    if (!visible && !background) {
        // A hidden track costs nothing: its chain stops until it shows again.
        if (track.isRunning) {
            track.isRunning = false;
            active->stop();
        }
        return baseOrInput;
    }
    if (!track.isRunning) {
        track.isRunning = true;
        active->start();
    }

    RenderSize size = resolveRenderSize(track, givenSize);
    gpu::ImageBuffer::Size pixels = pixelSize(size);
    TrackRenderState& state = renderStateOf(track);
    Image current = input;
    if (!input || input->size() != pixels) current = state.resize->resize(input, &track, &project, pixels, false);
    const Image& blendBase = frame.base ? frame.base : current;

    if (track.isPreFXEnabled()->cachedRenderValue())
        current = renderLockedEffects(track.cachedLockedPreEffects(), current, input, track, project, size);

    current = renderChains(track, project, *active, current, previewedEffect, size, frame);

    if (track.isPostFXEnabled()->cachedRenderValue())
        current = renderLockedEffects(track.cachedLockedEffects(), current, input, track, project, size);

    // Published also when empty, so readers never see an older frame as this one.
    QuilloraTextureManager::shared().setTexture(track.id, current);
    if (frame.skipOutputStage) return current;

    Image mapped = current;
    if (const auto& mapping = track.cachedOutputMapping()) {
        TrackMapping::Snapshot pin = mapping->renderSnapshot();
        if (pin.enabled) mapped = current ? renderOutputMapping(track, project, current, pin, size) : nullptr;
    }

    if (background) return baseOrInput;
    if (track.isMasterTrack) return mapped;
    if (!frame.base && !input) return mapped;
    if (!mapped) return nullptr;
    // Only an opaque 3-D image may skip the blend, and no 3-D pass runs here yet.
    return ISFMixerBlend::blend(*track.mixer(), &project, blendBase, mapped, &track, size, true, false);
}

Image TrackRenderer::renderTracks(Project& project, const std::vector<std::shared_ptr<Track>>& tracks,
                                  const Image& background, const PreviewedEffect* previewedEffect,
                                  const RenderSize& size, double now, Frame frame) {
    ++project.renderFrame;
    QuilloraTextureManager::shared().clearEmbeddedChainRenders();
    for (const auto& track : tracks)
        if (track) track->updateRenderValues(&project, now);
    frame.anyTrackSoloed = std::any_of(tracks.begin(), tracks.end(), [](const std::shared_ptr<Track>& track) {
        return track && !track->isMasterTrack && track->isSoloed()->cachedRenderValue();
    });
    Image composite = background;
    for (const auto& track : tracks) {
        if (!track) continue;
        frame.accumulated = composite;
        frame.base = composite;
        composite = render(*track, project, composite, previewedEffect, size, frame);
    }
    return composite;
}

}  // namespace quillora
