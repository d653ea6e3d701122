#pragma once

#include <cstdint>
#include <vector>

#include "model/projection/MaskShape.h"

namespace quillora {

// Draws mask shapes into a black-and-white image: white inside the shapes on black, or black
// inside on white when inverted. Shapes fill with the non-zero rule, antialiased; later shapes
// paint over earlier ones, so the result is their union.
struct MaskShapeCanvas {
    std::vector<MaskShape> shapes;
    bool inverted = false;
    double width = 0;
    double height = 0;

    // One byte per pixel, rows from the top; empty when the size is not positive or too large.
    std::vector<std::uint8_t> draw() const;
};

}  // namespace quillora
