#pragma once

#include <memory>
#include <optional>

#include "model/values/playlists/RasterImage.h"
#include "model/values/playlists/TextCanvas.h"

namespace quillora {

namespace gpu {
class ImageBuffer;
}

// Turns texts into pixels and finished pixels into GPU images, for text playlists. The render
// layer installs the implementation at start-up; tests install fakes. Without one, texts draw
// nothing.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;

    // Off the render thread: the canvas drawn into a width × height image; none when there is
    // nothing to draw into (an empty size).
    virtual std::optional<RasterImage> rasterize(const TextCanvas& canvas, int width, int height) = 0;
    // Render thread: a GPU image holding the pixels (top row first, so marked flipped), or none
    // when no buffer can be made now.
    virtual std::shared_ptr<gpu::ImageBuffer> makeBuffer(const RasterImage& image) = 0;

    static std::shared_ptr<TextRasterizer> shared();
    static void setShared(std::shared_ptr<TextRasterizer> rasterizer);
};

}  // namespace quillora
