#pragma once

#include <cstdint>
#include <vector>

namespace quillora {

// Pixels in memory: 8-bit RGBA with premultiplied alpha, rows top to bottom, tightly packed.
// What the model hands to the render side for upload (rendered text, previews).
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width × height × 4 bytes

    bool isEmpty() const { return width <= 0 || height <= 0; }
    const uint8_t* pixel(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

}  // namespace quillora
