// Pass-through bodies for the chain and slot renders until their own sources are built; this
// file goes when they are.
#include "render/chain/ChainRenderer.h"
#include "render/chain/EffectSlotRenderer.h"

namespace quillora {

ChainRenderer::Image ChainRenderer::render(Chain&, Track*, Project&, const Image& input, const PreviewedEffect*,
                                           const RenderSize&) {
    return input;
}

EffectSlotRenderer::Image EffectSlotRenderer::render(VideoEffect&, const Image& input, const Image&, Track*, Project&,
                                                     const RenderSize&, Chain*, bool) {
    return input;
}

}  // namespace quillora
