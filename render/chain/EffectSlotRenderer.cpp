#include "render/chain/EffectSlotRenderer.h"

#include <cstdint>

#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/ISFMixer.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/VideoEffect.h"
#include "model/values/FloatValue.h"
#include "platform/isf/ISFGLScene.h"
#include "render/chain/ChainRenderer.h"
#include "render/chain/RenderNesting.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/mixer/ISFMixerBlend.h"

namespace quillora {
namespace {

using Kind = ISFRenderWrapper::Kind;

ISFSceneWrapper* shaderScene(const ISFRenderWrapper& renderer) {
    // A shader slot whose reader was missing holds its stored form, which renders nothing.
    return dynamic_cast<ISFSceneWrapper*>(renderer.payloadObject().get());
}

uint16_t timeChoice(const VideoEffect& slot) {
    return static_cast<uint16_t>(static_cast<uint16_t>(slot.cachedTimeSource()) |
                                 (static_cast<uint16_t>(slot.cachedTimeMultiplier()) << 8));
}

}  // namespace

bool EffectSlotRenderer::isImageSource(const ISFRenderWrapper& renderer) {
    switch (renderer.kind()) {
        case Kind::gif:
        case Kind::externalVideo:
        case Kind::image:
        case Kind::scn3d:
        case Kind::sdf:
        case Kind::camera:
        case Kind::syphon:
        case Kind::ndi: return true;
        case Kind::isf: {
            const ISFSceneWrapper* wrapper = shaderScene(renderer);
            const auto scene = wrapper ? wrapper->isf : nullptr;
            return scene && !scene->attribForInputKey("inputImage");
        }
        // A generator plug-in, or a simulation, signal or composition effect, once GPU effects exist.
        case Kind::gpuEffect: return false;
        default: return false;
    }
}

void EffectSlotRenderer::updateRenderValues(VideoEffect& slot, Track* track, Project& project, Chain* chain,
                                            VisitedChains& visited) {
    slot.updateRenderValues(track, &project, chain, visited);
}

EffectSlotRenderer::Image EffectSlotRenderer::render(VideoEffect& slot, const Image& input, const Image& chainInput,
                                                     Track* track, Project& project, const RenderSize& size,
                                                     Chain* chain, bool reuse) {
    if (!(slot.mixer()->dryWet()->renderedValue() > 0) || !slot.renderIsEnabled()) return input;
    const ISFRenderWrapper& renderer = slot.cachedRenderer();
    if (renderer.isEmpty()) return input;
    // The slot's own input source is kept as its stored form until texture inputs load here.
    const Image& slotInput = input;

    switch (renderer.kind()) {
        case Kind::effect: {
            RenderNesting level(nullptr);
            const auto nested = renderer.nestedEffect();
            slot.isfBuffer = level.entered() && nested
                                 ? render(*nested, slotInput, chainInput, track, project, size, nullptr, false)
                                 : nullptr;
            break;
        }
        case Kind::isf: {
            ISFSceneWrapper* wrapper = shaderScene(renderer);
            RenderSize::PixelSize pixels = size.size();
            slot.isfBuffer = wrapper ? wrapper->render(&project, track, slotInput, timeChoice(slot),
                                                       {pixels.width, pixels.height}, true, chain, reuse)
                                     : nullptr;
            break;
        }
        case Kind::textureSampler:
            // The sampler's texture value resolves against the chain input once samplers load
            // here; until then it yields nothing, which shows the slot input.
            slot.isfBuffer = slotInput;
            break;
        case Kind::chain: {
            const auto embedded = renderer.nestedChain();
            if (!embedded) {
                slot.isfBuffer = nullptr;
                break;
            }
            const auto previewed = Project::previewedEffectForChain(&project, *embedded);
            slot.isfBuffer = ChainRenderer::render(*embedded, track, project, slotInput, previewed.get(), size);
            break;
        }
        case Kind::feedback:
        case Kind::mask:
        case Kind::textureResizer:
        case Kind::empty: break;
        // Media, text, 3-D, SDF, GPU effect, live input and capturer renderers plug in here; until
        // they exist they produce nothing and the slot passes its input through.
        case Kind::gif:
        case Kind::externalVideo:
        case Kind::image:
        case Kind::text:
        case Kind::scn3d:
        case Kind::sdf:
        case Kind::gpuEffect:
        case Kind::camera:
        case Kind::syphon:
        case Kind::ndi:
        case Kind::capturer: slot.isfBuffer = nullptr; break;
    }

    if (!input) return nullptr;
    if (!slot.isfBuffer) return input;
    const Image mask = isImageSource(renderer) ? nullptr : slotInput;
    return ISFMixerBlend::blend(*slot.mixer(), &project, input, slot.isfBuffer, track, size, true, false, mask);
}

}  // namespace quillora
