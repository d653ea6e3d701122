#include "render/values/TextureSourceResolver.h"

#include <mutex>

#include "model/appstate/PreviewedEffect.h"
#include "model/global/RenderMutex.h"
#include "model/project/Project.h"
#include "model/values/TextureSource.h"
#include "model/values/TextureTapRegistry.h"
#include "render/textures/QuilloraTextureManager.h"
#include "render/values/EmbeddedChainHost.h"

namespace quillora {
namespace {

// The model's tap subscriptions, forwarded to the registry.
class RegistryTaps final : public TextureTapRegistry {
public:
    explicit RegistryTaps(QuilloraTextureManager& registry) : registry_(registry) {}
    void subscribeTap(const UUID& id) override { registry_.subscribeTap(id); }
    void unsubscribeTap(const UUID& id) override { registry_.unsubscribeTap(id); }

private:
    QuilloraTextureManager& registry_;
};

}  // namespace

TextureSourceResolver& TextureSourceResolver::shared() {
    static TextureSourceResolver* resolver = [] {
        attachTapRegistry();
        return new TextureSourceResolver(QuilloraTextureManager::shared());  // lives as long as the process
    }();
    return *resolver;
}

TextureSourceResolver::TextureSourceResolver(QuilloraTextureManager& registry) : registry_(registry) {}

void TextureSourceResolver::attachTapRegistry() {
    static std::once_flag attached;
    std::call_once(attached, [] {
        TextureTapRegistry::attach(std::make_shared<RegistryTaps>(QuilloraTextureManager::shared()));
    });
}

void TextureSourceResolver::setEmbeddedChainHost(std::shared_ptr<EmbeddedChainHost> host) {
    renderMutexWrite([this, host = std::move(host)]() mutable { embeddedChainHost_ = std::move(host); });
}

TextureSourceResolver::Image TextureSourceResolver::resolveTexture(const TextureSource& source, const Image& input,
                                                                   Project* project) {
    switch (source.kind()) {
        case TextureSource::Kind::track: return registry_.texture(source.id());
        case TextureSource::Kind::fluidVolume: return nullptr;  // a volume, not a 2-D image
        case TextureSource::Kind::embeddedChain: return resolveEmbeddedChain(source, input, project);
        case TextureSource::Kind::cameraDepth: return registry_.cameraDepthTexture(source.deviceIdentifier());
        case TextureSource::Kind::effectOutput:
        case TextureSource::Kind::chainOutput: return registry_.tapTexture(source.id());
        case TextureSource::Kind::inputTexture: return input;
        case TextureSource::Kind::projectionOutput: return registry_.projectionOutputTexture();
        case TextureSource::Kind::projectionQuadMask: return registry_.projectionQuadMaskTexture();
    }
    return nullptr;
}

TextureSourceResolver::Image TextureSourceResolver::resolveEmbeddedChain(const TextureSource& source,
                                                                         const Image& input, Project* project) {
    EmbeddedChainHost* host = embeddedChainHost_.get();
    if (!project || !host) return input;
    Chain* chain = project->cachedEmbeddedChain(source.id());
    if (!chain) return input;
    // Several inputs sampling the same chain with the same input share one render per frame.
    if (Image rendered = registry_.embeddedChainRender(source.id(), input)) return rendered;
    host->updateParameters(*chain, *project);
    std::shared_ptr<const PreviewedEffect> previewed = Project::previewedEffectForChain(project, *chain);
    Image rendered = host->render(*chain, *project, input, previewed.get());
    if (!rendered) return nullptr;
    registry_.setEmbeddedChainRender(source.id(), input, rendered);
    return rendered;
}

}  // namespace quillora
