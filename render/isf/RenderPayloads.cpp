#include "render/isf/RenderPayloads.h"

#include <mutex>

#include "render/chain/ChainRenderer.h"
#include "render/isf/ISFSceneWrapper.h"
#include "render/track/TrackRenderer.h"

namespace quillora {

void registerRenderPayloads() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        ISFSceneWrapper::registerPayloadReader();
        // A previewed track renders inside a chain; the chain render cannot name the track render.
        ChainRenderer::setTrackPreviewRender(
            [](Track& track, Project& project, const ChainRenderer::Image& input, const RenderSize& size) {
                return TrackRenderer::render(track, project, input, nullptr, size);
            });
    });
}

}  // namespace quillora
