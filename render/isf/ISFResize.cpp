#include "render/isf/ISFResize.h"

#include <algorithm>

#include "model/project/Project.h"
#include "model/track/Track.h"
#include "platform/coding/Codable.h"
#include "platform/gpu/BufferPool.h"
#include "platform/gpu/PixelFormat.h"
#include "platform/isf/ISFGLScene.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/textures/QuilloraTextureManager.h"

namespace quillora {

ISFResize::ISFResize() : wrapper(ISFSceneWrapper::initBundled("Resize")) {}

ISFResize::ISFResize(std::shared_ptr<ISFSceneWrapper> wrapper) : wrapper(std::move(wrapper)) {}

ISFResize::Image ISFResize::resize(const Image& input, Track* track, Project* project, gpu::ImageBuffer::Size size,
                                   bool readableWanted) {
    bool highPrecision = track && QuilloraTextureManager::shared().hasHighPrecisionConsumers(track->id);
    bool halfFloat = (project && project->cachedHDREnabled) || highPrecision;

    if (input && input->size() == size && input->isFullFrame() && !input->flipped()) {
        size_t depth = gpu::bytesPerPixel(input->pixelFormat());
        bool fits = highPrecision ? depth == 8 : (depth == 4 || (halfFloat && depth == 8));
        if (fits) return input;
    }

    wrapper->inflate(project, false);
    std::shared_ptr<isf::ISFGLScene> scene = wrapper->isf;
    if (!scene) return nullptr;
    scene->setFilterInputImageBuffer(input);

    int width = static_cast<int>(std::clamp(size.width, 1.0, double(isf::ISFGLScene::maxRenderDimension)));
    int height = static_cast<int>(std::clamp(size.height, 1.0, double(isf::ISFGLScene::maxRenderDimension)));
    Image buffer;
    if (auto pool = gpu::BufferPool::global()) {
        if (halfFloat) {
            buffer = pool->allocHalfFloatBuffer(width, height);
        } else if (readableWanted) {
            buffer = pool->allocBuffer(width, height);
        } else {
            buffer = pool->allocBGRTexSized(width, height);
        }
    }
    if (!buffer) return scene->allocAndRenderToBufferSized(size, false, 0);
    scene->setFlushMode(highPrecision || readableWanted
                            ? isf::ISFGLScene::flushModeNone
                            : (isf::ISFGLScene::flushModeFence | isf::ISFGLScene::flushModeFlush));
    scene->renderToBuffer(buffer, size, 0);
    return buffer;
}

std::shared_ptr<ISFResize> ISFResize::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        return std::make_shared<ISFResize>(container.decode<std::shared_ptr<ISFSceneWrapper>>("wrapper"));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFResize", decoder, "transform");
    }
}

void ISFResize::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("wrapper", *wrapper);
}

}  // namespace quillora
