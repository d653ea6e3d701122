#pragma once

namespace quillora {

// A colour as linear red, green and blue, each nominally 0 to 1.
struct RGB {
    float r = 0;
    float g = 0;
    float b = 0;

    friend bool operator==(const RGB&, const RGB&) = default;
};

}  // namespace quillora
