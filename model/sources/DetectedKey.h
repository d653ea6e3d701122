#pragma once

#include <cstdint>

namespace quillora {

// The musical key the tonal analysis detected: root pitch class 0..11, mode and confidence.
struct DetectedKey {
    int64_t root = 0;
    bool isMinor = false;
    float confidence = 0;
};

}  // namespace quillora
