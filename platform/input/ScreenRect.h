#pragma once

namespace quillora {

// A rectangle in screen coordinates: origin at the bottom left, y growing upwards.
struct ScreenRect {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
};

// A position in the same coordinates.
struct ScreenPoint {
    double x = 0;
    double y = 0;
};

}  // namespace quillora
