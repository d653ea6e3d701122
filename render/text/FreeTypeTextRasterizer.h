#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "model/values/playlists/TextRasterizer.h"

namespace quillora {

// Draws texts with the system's fonts: fontconfig finds the font by name (or its nearest
// substitute), HarfBuzz shapes the text and FreeType draws the glyphs. The text is laid out as
// a text layer shows it: centred, inside a 40-pixel margin, at the largest size up to 1000
// pixels at which it fits (down to 5), on one line or wrapped at spaces.
//
// Rasterising runs on whatever thread asks (never the render thread: text playlists ask on the
// main thread) and is serialised; making the GPU image runs on the render thread.
class FreeTypeTextRasterizer : public TextRasterizer {
public:
    FreeTypeTextRasterizer();
    ~FreeTypeTextRasterizer() override;
    FreeTypeTextRasterizer(const FreeTypeTextRasterizer&) = delete;
    FreeTypeTextRasterizer& operator=(const FreeTypeTextRasterizer&) = delete;

    // Makes one and installs it as the process's text rasterizer.
    static void install();

    std::optional<RasterImage> rasterize(const TextCanvas& canvas, int width, int height) override;
    // An 8-bit RGBA buffer of the global buffer pool with the pixels uploaded, marked flipped;
    // none without a pool.
    std::shared_ptr<gpu::ImageBuffer> makeBuffer(const RasterImage& image) override;

    // The font file fontconfig chose for a name, for diagnostics; empty when there is none.
    std::string fontFileFor(const std::string& fontName);

private:
    struct Fonts;

    std::mutex lock_;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace quillora
