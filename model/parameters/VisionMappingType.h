#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillora {

// The groups of vision channels a vision mapping can read; each owns a run of channel numbers
// from its base channel up to the next group's base.
enum class VisionMappingType : uint8_t {
    face = 0,
    hand = 1,
    body = 2,
    faceLandmarks = 3,
    handFull = 4,
    bodyFull = 5,
    rightHand = 6,
    rightHandFull = 7,
};

inline constexpr std::array<VisionMappingType, 8> allVisionMappingTypes = {
    VisionMappingType::face,          VisionMappingType::hand,         VisionMappingType::body,
    VisionMappingType::faceLandmarks, VisionMappingType::handFull,     VisionMappingType::bodyFull,
    VisionMappingType::rightHand,     VisionMappingType::rightHandFull};

// None outside 0..7.
std::optional<VisionMappingType> visionMappingTypeFromRawValue(int64_t rawValue);
// 0, 7, 13, 20, 23, 34, 54, 60.
int64_t baseChannel(VisionMappingType type);
// The group that owns the channel; negative channels belong to face, everything from 60 up to
// rightHandFull.
VisionMappingType visionMappingTypeForChannel(int64_t channel);
// The short label of the feature a vision channel reads; "VIS" where the group has none.
std::string visionBadgeLabel(int64_t channel);

}  // namespace quillora
