#pragma once

#include <cstdint>
#include <optional>

namespace quillora {

// What a laser mapping's channel selects: the laser LFO itself or one axis of the laser point.
enum class LaserMappingType : uint8_t { lfo = 0, x = 1, y = 2, z = 3 };

// None outside 0..3.
inline std::optional<LaserMappingType> laserMappingTypeFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<LaserMappingType>(rawValue);
}

}  // namespace quillora
