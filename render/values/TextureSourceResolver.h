#pragma once

#include <memory>

namespace quillora {
namespace gpu {
class ImageBuffer;
}
class EmbeddedChainHost;
class Project;
class QuilloraTextureManager;
class TextureSource;

// Turns a texture value's render-side selection (TextureValue::threadSource) into the GPU image
// of the frame, reading the texture registry: the render half of the texture value, which
// lives in the model and may not reach the registry itself. Render thread, inside the render
// pass; the registry serialises itself.
class TextureSourceResolver {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;

    // Over the process-wide registry. Its first use also attaches that registry to the texture
    // values' tap subscriptions (attachTapRegistry).
    static TextureSourceResolver& shared();
    explicit TextureSourceResolver(QuilloraTextureManager& registry);

    // Attaches the process-wide registry to the model's TextureTapRegistry; subscriptions taken
    // before are handed over. Called at start-up; later calls do nothing.
    static void attachTapRegistry();

    // The compositor's side of embedded chains; set through the render-side write rule. Without
    // one an embedded chain resolves to the input, as a chain the project does not have.
    void setEmbeddedChainHost(std::shared_ptr<EmbeddedChainHost> host);

    // The image for the source, or none. An embedded chain that the project does not have gives
    // the input; one that is present is rendered at most once per frame and input.
    Image resolveTexture(const TextureSource& source, const Image& input, Project* project);

private:
    Image resolveEmbeddedChain(const TextureSource& source, const Image& input, Project* project);

    QuilloraTextureManager& registry_;
    std::shared_ptr<EmbeddedChainHost> embeddedChainHost_;
};

}  // namespace quillora
