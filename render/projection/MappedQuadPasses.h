#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/projection/MappedQuad.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora {

class ISFSceneWrapper;
class Project;

// The GPU passes that place one quad's full-frame image on the output: transform (rotate,
// mirror, fit, pan), warp onto the corners, and punching out other quads. Render thread only; reads
// the quads' render-side copies, never their published members. One per quad, kept by the
// compositor with its scenes, which are made on first use and reused every frame.
class MappedQuadPasses {
public:
    using Image = std::shared_ptr<gpu::ImageBuffer>;
    using Inputs = std::vector<std::pair<std::string, float>>;

    struct FitWindow {
        double uMin = 0, uMax = 1, vMin = 0, vMax = 1;
        friend bool operator==(const FitWindow&, const FitWindow&) = default;
    };

    // The crop of the output-shaped content to the aspect of the quad's bounding box; the full
    // window for a degenerate quad or output.
    static FitWindow fillWindow(const MappedQuad::RenderCopies& quad, double width, double height);
    // None when the transform would change nothing (the pass is skipped).
    static std::optional<Inputs> transformInputs(const MappedQuad::RenderCopies& quad, double width, double height);
    // Each corner as its offset from the matching unit-square corner.
    static Inputs warpInputs(const MappedQuad::RenderCopies& quad);
    // The other quad's corners as absolute positions.
    static Inputs subtractInputs(const MappedQuad::RenderCopies& other);

    // Each returns the input itself when skipped, and none when its scene cannot render.
    Image renderTransform(const MappedQuad::RenderCopies& quad, const Image& image, Project& project,
                          gpu::ImageBuffer::Size size);
    Image renderWarp(const MappedQuad::RenderCopies& quad, const Image& image, Project& project,
                     gpu::ImageBuffer::Size size);
    Image renderSubtract(const MappedQuad::RenderCopies& other, const Image& image, Project& project,
                         gpu::ImageBuffer::Size size);
    // Clears the image inside the quad's masks; the input itself when the quad has none. The mask
    // image is drawn again only when the masks or the size change.
    Image renderMask(const MappedQuad::RenderCopies& quad, const Image& image, Project& project,
                     gpu::ImageBuffer::Size size);

    bool hasTransformScene() const { return transformShader_ != nullptr; }

private:
    Image render(std::shared_ptr<ISFSceneWrapper>& slot, const char* name, const Inputs& inputs, const Image& image,
                 Project& project, gpu::ImageBuffer::Size size);

    std::shared_ptr<ISFSceneWrapper> subtractShader_;
    std::shared_ptr<ISFSceneWrapper> warpShader_;
    std::shared_ptr<ISFSceneWrapper> transformShader_;
    std::shared_ptr<ISFSceneWrapper> maskShader_;
    Image maskImage_;
    std::vector<MaskShape> maskShapes_;
    gpu::ImageBuffer::Size maskSize_;
};

}  // namespace quillora
