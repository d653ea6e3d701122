#include "render/chain/ChainRenderer.h"

#include <atomic>
#include <optional>

#include "model/appstate/PreviewedEffect.h"
#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/ISFFeedback.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "output/diagnostics/RenderProfiler.h"
#include "render/chain/EffectSlotRenderer.h"
#include "render/chain/ISFFeedbackRenderer.h"
#include "render/chain/RenderNesting.h"
#include "render/mixer/ISFMixerBlend.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora {
namespace {

using Image = ChainRenderer::Image;
using EffectList = std::vector<std::shared_ptr<VideoEffect>>;
using Position = PreviewedEffect::ChainPosition;

std::atomic<ChainRenderer::TrackPreviewRender> trackPreviewRender{nullptr};

// A section node of the profiler around `body`, while the profiler is on.
template <class Body>
void inSection(RenderProfileLabel label, Body body) {
    if (!RenderProfiler::isActive.load(std::memory_order_relaxed)) {
        body();
        return;
    }
    RenderProfiler& profiler = RenderProfiler::shared();
    auto token = profiler.beginNode(nullptr, label, RenderProfileNodeKind::section);
    body();
    if (token) profiler.endNode(token->node, token->depth, token->isolated, token->start);
}

Image renderSlot(VideoEffect& slot, const Image& current, const Image& input, Track* track, Project& project,
                 const RenderSize& size, Chain& chain, bool reuse) {
    if (!RenderProfiler::isActive.load(std::memory_order_relaxed))
        return EffectSlotRenderer::render(slot, current, input, track, project, size, &chain, reuse);
    RenderProfiler& profiler = RenderProfiler::shared();
    auto token = profiler.beginNode(slot.shared_from_this(), std::nullopt, RenderProfileNodeKind::effect);
    Image out = EffectSlotRenderer::render(slot, current, input, track, project, size, &chain, reuse);
    if (token) slot.lastRenderTime = profiler.endNode(token->node, token->depth, token->isolated, token->start);
    return out;
}

// The slot step: each slot but the last of its list (and any tapped one) may reuse its buffer;
// a tapped slot's output is published under its id.
void renderSlotStep(VideoEffect& slot, size_t index, size_t count, Image& current, const Image& input, Track* track,
                    Project& project, const RenderSize& size, Chain& chain) {
    QuilloraTextureManager& textures = QuilloraTextureManager::shared();
    const bool tapped = textures.hasTapSubscribers(slot.id);
    const bool reuse = index + 1 < count && !tapped;
    Image out = renderSlot(slot, current, input, track, project, size, chain, reuse);
    if (tapped) textures.setTapTexture(slot.id, out);
    current = std::move(out);
}

void renderList(const EffectList& list, Image& current, const Image& input, Track* track, Project& project,
                const RenderSize& size, Chain& chain) {
    for (size_t index = 0; index < list.size(); ++index)
        if (list[index]) renderSlotStep(*list[index], index, list.size(), current, input, track, project, size, chain);
}

Image renderPreview(const PreviewedEffect& previewed, const Image& current, Track* track, Project& project,
                    const RenderSize& size) {
    const PreviewedEffect::Wrapper& wrapper = previewed.wrapper;
    Image out;
    switch (wrapper.kind) {
        // GIF, video and image renderers plug in here; until they exist they yield nothing.
        case PreviewedEffect::Wrapper::Kind::gif:
        case PreviewedEffect::Wrapper::Kind::video:
        case PreviewedEffect::Wrapper::Kind::image: break;
        case PreviewedEffect::Wrapper::Kind::effect:
            if (wrapper.effect) {
                VisitedChains none;
                EffectSlotRenderer::updateRenderValues(*wrapper.effect, track, project, nullptr, none);
                out = EffectSlotRenderer::render(*wrapper.effect, current, nullptr, track, project, size, nullptr,
                                                 false);
            }
            break;
        case PreviewedEffect::Wrapper::Kind::track:
            if (auto render = trackPreviewRender.load(std::memory_order_acquire); render && wrapper.track)
                out = render(*wrapper.track, project, current, size);
            break;
        case PreviewedEffect::Wrapper::Kind::chain:
            // The chain was started when it became the preview (starting touches the main
            // thread's lists, which the render side never reads).
            if (wrapper.chain) {
                wrapper.chain->updateParameters(track, &project, VisitedChains());
                out = ChainRenderer::render(*wrapper.chain, track, project, current, nullptr, size);
            }
            break;
    }
    if (!current) return out;
    if (!out || !project.previewMixer) return nullptr;
    return ISFMixerBlend::blend(*project.previewMixer, &project, current, out, nullptr, size, false, false, nullptr);
}

}  // namespace

void ChainRenderer::setTrackPreviewRender(TrackPreviewRender render) {
    trackPreviewRender.store(render, std::memory_order_release);
}

Image ChainRenderer::render(Chain& chain, Track* track, Project& project, const Image& input,
                            const PreviewedEffect* previewed, const RenderSize& size) {
    RenderNesting level(&chain.id);
    if (!level.entered()) return input;

    const EffectList& preFeedback = chain.cachedPreFeedback();
    const EffectList& main = chain.cachedVideoEffects();
    const EffectList& postFeedback = chain.cachedPostFeedback();
    const bool isFeedback = chain.cachedIsFeedback();
    const std::shared_ptr<ISFFeedback>* feedback = track && track->cachedFeedback() ? &track->cachedFeedback() : nullptr;
    const bool feedbackActive = isFeedback && feedback && (*feedback)->dryWet()->renderedValue() > 0;
    const bool targets = previewed && previewed->targetId && *previewed->targetId == chain.id;
    const bool inserts = targets && !previewed->hotSwapEffectID;
    const Position position = previewed ? previewed->chainPosition : Position::afterChain;

    Image current = input;
    if (isFeedback) renderList(preFeedback, current, input, track, project, size, chain);
    if (inserts && position == Position::inPreFeedback)
        current = renderPreview(*previewed, current, track, project, size);

    if (feedbackActive)
        inSection(RenderProfileLabel::feedback, [&] {
            if (Image mixed = ISFFeedbackRenderer::shared().render(*feedback, current, track, project, size))
                current = std::move(mixed);
        });

    const size_t count = main.size();
    for (size_t index = 0; index < count; ++index) {
        VideoEffect* slot = main[index].get();
        if (!slot) continue;
        if (targets && previewed->hotSwapEffectID && *previewed->hotSwapEffectID == slot->id) {
            // The preview stands in for this slot; a preview that is not an effect leaves a gap.
            if (previewed->wrapper.kind == PreviewedEffect::Wrapper::Kind::effect && previewed->wrapper.effect) {
                VideoEffect& swapped = *previewed->wrapper.effect;
                VisitedChains none;
                EffectSlotRenderer::updateRenderValues(swapped, track, project, &chain, none);
                current = EffectSlotRenderer::render(swapped, current, input, track, project, size, &chain,
                                                     index + 1 < count);
            }
            continue;
        }
        renderSlotStep(*slot, index, count, current, input, track, project, size, chain);
    }

    if (isFeedback && inserts && position == Position::inMainChain)
        current = renderPreview(*previewed, current, track, project, size);

    if (feedbackActive)
        inSection(RenderProfileLabel::feedback, [&] {
            const bool keep = (*feedback)->dryWet()->renderedValue() > 0 && current;
            ISFFeedbackRenderer::shared().setPreviousFrame(*feedback, keep ? current : nullptr);
        });

    renderList(postFeedback, current, input, track, project, size, chain);
    if (inserts && position == Position::inPostFeedback)
        current = renderPreview(*previewed, current, track, project, size);
    if (inserts && (position == Position::afterChain || (position == Position::inMainChain && !isFeedback)))
        current = renderPreview(*previewed, current, track, project, size);

    QuilloraTextureManager& textures = QuilloraTextureManager::shared();
    if (textures.hasTapSubscribers(chain.id)) textures.setTapTexture(chain.id, current);
    return current;
}

}  // namespace quillora
