#include "render/projection/MappedQuadPasses.h"

#include <algorithm>

#include "model/project/Project.h"
#include "model/projection/MaskShapeCanvas.h"
#include "platform/gpu/Texture.h"
#include "platform/isf/ISFGLScene.h"
#include "platform/isf/ISFVal.h"
#include "render/isf/ISFSceneWrapper.h"

namespace quillora {

MappedQuadPasses::FitWindow MappedQuadPasses::fillWindow(const MappedQuad::RenderCopies& quad, double width,
                                                         double height) {
    if (!(width > 0) || !(height > 0)) return {};
    const double xs[] = {quad.topLeft.x, quad.topRight.x, quad.bottomRight.x, quad.bottomLeft.x};
    const double ys[] = {quad.topLeft.y, quad.topRight.y, quad.bottomRight.y, quad.bottomLeft.y};
    const double fw = (*std::max_element(std::begin(xs), std::end(xs)) - *std::min_element(std::begin(xs), std::end(xs))) * width;
    const double fh = (*std::max_element(std::begin(ys), std::end(ys)) - *std::min_element(std::begin(ys), std::end(ys))) * height;
    if (!(fw > 0) || !(fh > 0)) return {};
    const double g = width / height;
    const double h = fw / fh;
    if (g > h) {
        const double r = h / g;
        const double uMin = (1 - r) * 0.5;
        return {uMin, uMin + r, 0, 1};
    }
    const double r = g / h;
    const double vMin = (1 - r) * 0.5;
    return {0, 1, vMin, vMin + r};
}

std::optional<MappedQuadPasses::Inputs> MappedQuadPasses::transformInputs(const MappedQuad::RenderCopies& quad,
                                                                          double width, double height) {
    // A NaN offset is not "no offset".
    if (quad.rotation == 0 && !quad.mirrorH && quad.contentFit == MappedQuad::ContentFit::stretch && !quad.mirrorV &&
        quad.contentOffsetX == 0 && quad.contentOffsetY == 0)
        return std::nullopt;
    FitWindow window = quad.contentFit == MappedQuad::ContentFit::fill ? fillWindow(quad, width, height) : FitWindow{};
    return Inputs{
        {"rotation", static_cast<float>(quad.rotation)},
        {"mirrorH", quad.mirrorH ? 1.0f : 0.0f},
        {"mirrorV", quad.mirrorV ? 1.0f : 0.0f},
        {"fitU0", static_cast<float>(window.uMin + quad.contentOffsetX)},
        {"fitU1", static_cast<float>(window.uMax + quad.contentOffsetX)},
        {"fitV0", static_cast<float>(window.vMin + quad.contentOffsetY)},
        {"fitV1", static_cast<float>(window.vMax + quad.contentOffsetY)},
    };
}

MappedQuadPasses::Inputs MappedQuadPasses::warpInputs(const MappedQuad::RenderCopies& quad) {
    return {
        {"topLeftX", static_cast<float>(quad.topLeft.x)},
        {"topLeftY", static_cast<float>(quad.topLeft.y)},
        {"topRightX", static_cast<float>(quad.topRight.x - 1)},
        {"topRightY", static_cast<float>(quad.topRight.y)},
        {"bottomRightX", static_cast<float>(quad.bottomRight.x - 1)},
        {"bottomRightY", static_cast<float>(quad.bottomRight.y - 1)},
        {"bottomLeftX", static_cast<float>(quad.bottomLeft.x)},
        {"bottomLeftY", static_cast<float>(quad.bottomLeft.y - 1)},
    };
}

MappedQuadPasses::Inputs MappedQuadPasses::subtractInputs(const MappedQuad::RenderCopies& other) {
    return {
        {"tlX", static_cast<float>(other.topLeft.x)},     {"tlY", static_cast<float>(other.topLeft.y)},
        {"trX", static_cast<float>(other.topRight.x)},    {"trY", static_cast<float>(other.topRight.y)},
        {"brX", static_cast<float>(other.bottomRight.x)}, {"brY", static_cast<float>(other.bottomRight.y)},
        {"blX", static_cast<float>(other.bottomLeft.x)},  {"blY", static_cast<float>(other.bottomLeft.y)},
    };
}

MappedQuadPasses::Image MappedQuadPasses::render(std::shared_ptr<ISFSceneWrapper>& slot, const char* name,
                                                 const Inputs& inputs, const Image& image, Project& project,
                                                 gpu::ImageBuffer::Size size) {
    if (!slot) slot = ISFSceneWrapper::initBundled(name);
    slot->inflate(&project, true);
    const std::shared_ptr<isf::ISFGLScene>& scene = slot->isf;
    if (!scene) return nullptr;
    for (const auto& [key, value] : inputs) scene->setValueForInputKey(isf::ISFVal::makeFloat(value), key);
    scene->setFilterInputImageBuffer(image);
    return scene->allocAndRenderToBufferSized(size, false, 0);
}

MappedQuadPasses::Image MappedQuadPasses::renderTransform(const MappedQuad::RenderCopies& quad, const Image& image,
                                                          Project& project, gpu::ImageBuffer::Size size) {
    auto inputs = transformInputs(quad, size.width, size.height);
    if (!inputs) return image;
    return render(transformShader_, "QuadTransform", *inputs, image, project, size);
}

MappedQuadPasses::Image MappedQuadPasses::renderWarp(const MappedQuad::RenderCopies& quad, const Image& image,
                                                     Project& project, gpu::ImageBuffer::Size size) {
    return render(warpShader_, "QuadMapping", warpInputs(quad), image, project, size);
}

MappedQuadPasses::Image MappedQuadPasses::renderSubtract(const MappedQuad::RenderCopies& other, const Image& image,
                                                         Project& project, gpu::ImageBuffer::Size size) {
    return render(subtractShader_, "QuadSubtract", subtractInputs(other), image, project, size);
}

MappedQuadPasses::Image MappedQuadPasses::renderMask(const MappedQuad::RenderCopies& quad, const Image& image,
                                                     Project& project, gpu::ImageBuffer::Size size) {
    if (quad.masks.empty()) return image;
    auto sameShapes = [this, &quad] {
        if (maskShapes_.size() != quad.masks.size()) return false;
        for (size_t i = 0; i < maskShapes_.size(); ++i)
            if (maskShapes_[i].id != quad.masks[i].id || maskShapes_[i].kind != quad.masks[i].kind ||
                maskShapes_[i].points != quad.masks[i].points)
                return false;
        return true;
    };
    if (!maskImage_ || !(maskSize_ == size) || !sameShapes()) {
        // Drawn inverted: black inside the shapes, so the image is cut out there.
        MaskShapeCanvas canvas{quad.masks, true, size.width, size.height};
        std::vector<std::uint8_t> pixels = canvas.draw();
        if (pixels.empty()) return nullptr;
        auto texture = gpu::Texture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                            gpu::PixelFormat::R8);
        if (!texture || !texture->upload(std::span<const std::uint8_t>(pixels))) return nullptr;
        maskImage_ = gpu::ImageBuffer::make(std::move(*texture));
        maskShapes_ = quad.masks;
        maskSize_ = size;
    }
    if (!maskShader_) maskShader_ = ISFSceneWrapper::initBundled("QuadMask");
    maskShader_->inflate(&project, true);
    const std::shared_ptr<isf::ISFGLScene>& scene = maskShader_->isf;
    if (!scene) return nullptr;
    scene->setBufferForInputImageKey(maskImage_, "maskImage");
    scene->setFilterInputImageBuffer(image);
    return scene->allocAndRenderToBufferSized(size, false, 0);
}

}  // namespace quillora
