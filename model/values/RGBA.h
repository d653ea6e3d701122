#pragma once

namespace quillora {

// A colour with its opacity, as views and renderers take it whole.
struct RGBA {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

}  // namespace quillora
