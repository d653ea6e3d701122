#include "render/mixer/ISFMixerBlend.h"

#include <algorithm>
#include <cmath>

#include "model/project/Project.h"
#include "model/project/RenderSize.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/gpu/BufferPool.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFVal.h"
#include "platform/log/Log.h"
#include "render/kit/ISFRenderKit.h"
#include "render/mixer/BlendShaderFiles.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora {
namespace {

using BlendMode = ISFMixer::BlendMode;
using Image = std::shared_ptr<gpu::ImageBuffer>;

// The mask stage is not built yet: a stored mask is kept on the mixer (and its render copy) but
// the top image passes unmasked, and no mask asks for alpha. This is where its output replaces
// the top image.
Image applyMaskStage(const ISFMixer&, const Image& top) { return top; }

// Likewise the geometry stage: a stored geometry adjustment is kept but not yet rendered.
Image applyGeometryStage(const ISFMixer&, const Image& top) { return top; }

// Sizes come from stored render settings: never trust them to be finite or in range.
int pixelDimension(double value) {
    if (!std::isfinite(value)) return 1;
    return static_cast<int>(std::clamp(std::trunc(value), 1.0, double(isf::ISFGLScene::maxRenderDimension)));
}

bool highPrecisionConsumed(const Track* track) {
    return track && QuilloraTextureManager::shared().hasHighPrecisionConsumers(track->id);
}

}  // namespace

ISFMixerBlendState::ISFMixerBlendState() = default;
ISFMixerBlendState::~ISFMixerBlendState() = default;

bool ISFMixerBlend::needsBottom(BlendMode mode) {
    if (ISFMixer::canonical(mode) != mode) return false;
    switch (mode) {
        case BlendMode::left:
        case BlendMode::right:
        case BlendMode::top:
        case BlendMode::bottom:
        case BlendMode::zoomOut:
        case BlendMode::zoomIn:
        case BlendMode::slideLeft:
        case BlendMode::slideRight:
        case BlendMode::slideUp:
        case BlendMode::slideDown:
        case BlendMode::rotate:
        case BlendMode::darker:
        case BlendMode::brighter: return false;
        default: return true;
    }
}

std::unique_ptr<isf::ISFGLScene> ISFMixerBlend::makeBlendScene(BlendMode mode,
                                                               const std::shared_ptr<gpu::GLContext>& context) {
    if (!context) return nullptr;
    auto scene = std::make_unique<isf::ISFGLScene>(context, ISFRenderKit::defaultGLPixelFormat());
    // A missing or broken file leaves a scene that renders nothing; the render says so.
    std::optional<std::string> source = BlendShaderFiles::source(mode);
    if (source) scene->useSource(*source, std::nullopt, BlendShaderFiles::path()->parent_path());
    if (!source || !scene->programReady())
        logf("[ISFMixer] blend shader for %s did not load", std::string(ISFMixer::rawValue(mode)).c_str());
    return scene;
}

void ISFMixerBlend::compileBlendScene(ISFMixer& mixer) {
    auto context = ISFRenderKit::sharedContext();
    if (!context) return;
    auto& state = mixer.blendState();
    if (!state) state = std::make_shared<ISFMixerBlendState>();
    BlendMode mode = mixer.activeBlendMode();
    state->isfScene = makeBlendScene(mode, context);
    state->compiledBlendMode = mode;
}

Image ISFMixerBlend::blend(ISFMixer& mixer, const Project* project, const Image& bottom, const Image& top,
                           const Track* track, const RenderSize& renderSize, bool plainTextureOutput, bool alphaMix,
                           const Image& maskSource, std::optional<float> wetAmount) {
    (void)maskSource;  // for the mask stage
    if (!top) return nullptr;

    // The rendered mode is read once: the main thread may change it while the frame runs.
    BlendMode mode = mixer.activeBlendMode();
    if (!mixer.blendState() || mixer.blendState()->compiledBlendMode != mode) {
        compileBlendScene(mixer);
        // A mixer without a context keeps the scene it has; it tries again next frame.
    }
    ISFMixerBlendState* state = mixer.blendState().get();
    if (!state || !state->isfScene) return nullptr;

    bool useAlpha = mixer.useSourceAlpha()->cachedRenderValue() || mode == BlendMode::depth;
    bool maskAlpha = useAlpha;
    float floor = useAlpha || alphaMix ? 0.0f : 1.0f;
    float wet = wetAmount.value_or(mixer.dryWet()->renderedValue());

    gpu::ImageBuffer::Size renderPixels{renderSize.size().width, renderSize.size().height};
    gpu::ImageBuffer::Size topSize{top->srcRect().width, top->srcRect().height};
    bool skip = false;
    if (topSize.width != renderPixels.width || topSize.height != renderPixels.height) {
        if (state->debugLastTopSize != topSize) {
            state->debugLastTopSize = topSize;
            logf("[BLEND-DEBUG-SIZE] top=%dx%d render=%dx%d — blending to rescale", pixelDimension(topSize.width),
                 pixelDimension(topSize.height), pixelDimension(renderPixels.width),
                 pixelDimension(renderPixels.height));
        }
    } else {
        skip = !needsBottom(mode) && !alphaMix && !maskAlpha && wet >= 0.999f;
    }

    Image layer = applyGeometryStage(mixer, applyMaskStage(mixer, top));
    if (skip) return layer;

    isf::ISFGLScene* scene = state->isfScene.get();
    if (alphaMix) {
        if (!state->alphaMixScene) state->alphaMixScene = makeBlendScene(BlendMode::mix, ISFRenderKit::sharedContext());
        if (state->alphaMixScene) scene = state->alphaMixScene.get();
    }

    scene->setValueForInputKey(isf::ISFVal::makeFloat(wet), "dryWet");
    scene->setValueForInputKey(isf::ISFVal::makeFloat(floor), "alphaFloor");
    scene->setFilterInputImageBuffer(bottom);
    scene->setBufferForInputImageKey(layer, "topImage");

    // One look-up: the texture manager locks for each.
    bool highPrecision = highPrecisionConsumed(track);
    bool hdr = project && project->cachedHDREnabled;
    bool halfFloat = hdr || highPrecision;
    bool flushAfter = plainTextureOutput && !highPrecision;

    int width = pixelDimension(renderPixels.width);
    int height = pixelDimension(renderPixels.height);
    gpu::ImageBuffer::Size outputSize{double(width), double(height)};

    Image output;
    if (auto pool = ISFRenderKit::sharedBufferPool()) {
        if (halfFloat)
            output = pool->allocHalfFloatBuffer(width, height);
        else if (plainTextureOutput)
            output = pool->allocBGRTexSized(width, height);
        else
            output = pool->allocBuffer(width, height);
    }
    if (output) {
        scene->setFlushMode(flushAfter ? isf::ISFGLScene::flushModeFence | isf::ISFGLScene::flushModeFlush
                                       : isf::ISFGLScene::flushModeNone);
        if (!scene->renderToBuffer(output, outputSize, 0)) return nullptr;
        return output;
    }
    return scene->allocAndRenderToBufferSized(outputSize, false, 0);
}

}  // namespace quillora
