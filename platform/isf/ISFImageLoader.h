#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillora::isf {

// Decodes the image files an ISF header imports: TIFF through libtiff, everything else
// (PNG, JPEG, GIF, BMP, TGA, PSD, HDR, PNM) through stb_image. Never throws.
class ISFImageLoader {
public:
    // Larger images are refused rather than decoded into gigabytes.
    static constexpr int maxDimension = 16384;
    static constexpr std::int64_t maxPixels = 64ll * 1024 * 1024;

    struct Image {
        int width = 0;
        int height = 0;
        // 8-bit RGBA, rows in GL order (row 0 is the bottom of the picture).
        std::vector<std::uint8_t> pixels;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    // The size a file declares, read from its header without decoding the pixels, so that a
    // caller can refuse an image before paying for it. Errors as load gives them.
    struct Dimensions {
        int width = 0;
        int height = 0;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    static Dimensions dimensions(const std::filesystem::path& path);
    static Image load(const std::filesystem::path& path);
};

}  // namespace quillora::isf
