#pragma once

namespace quillora {

// A colour as hue (a fraction of the full circle), saturation and value, each nominally 0 to 1.
struct HSV {
    float h = 0;
    float s = 0;
    float v = 0;

    friend bool operator==(const HSV&, const HSV&) = default;
};

}  // namespace quillora
