#include "model/parameters/VisionMappingType.h"

#include <initializer_list>
#include <string_view>

namespace quillora {
namespace {

struct Group {
    int64_t base;
    std::initializer_list<std::string_view> labels;
};

const Group& groupOf(VisionMappingType type) {
    static const Group groups[] = {
        {0, {"FX", "FY", "FSZ", "FRL", "FYW", "FPT", "F?"}},
        {7, {"LWX", "LWY", "LIX", "LIY", "LPN", "L?"}},
        {13, {"BCX", "BCY", "LWX", "LWY", "RWX", "RWY", "B?"}},
        {20, {"EYL", "EYR", "MTH"}},
        {23, {"LMX", "LMY", "LRX", "LRY", "LLX", "LLY", "LTC", "LIC", "LMC", "LRC", "LLC"}},
        {34,
         {"NKX", "NKY", "LSX", "LSY", "RSX", "RSY", "LEX", "LEY", "REX", "REY", "LKX", "LKY", "RKX", "RKY", "LAX",
          "LAY", "RAX", "RAY"}},
        {54, {"RWX", "RWY", "RIX", "RIY", "RPN", "R?"}},
        {60, {"RMX", "RMY", "RRX", "RRY", "RLX", "RLY", "RTC", "RIC", "RMC", "RRC", "RLC"}},
    };
    return groups[static_cast<size_t>(type)];
}

}  // namespace

std::optional<VisionMappingType> visionMappingTypeFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 7) return std::nullopt;
    return static_cast<VisionMappingType>(rawValue);
}

int64_t baseChannel(VisionMappingType type) { return groupOf(type).base; }

VisionMappingType visionMappingTypeForChannel(int64_t channel) {
    VisionMappingType owner = VisionMappingType::face;
    for (VisionMappingType type : allVisionMappingTypes)
        if (channel >= baseChannel(type)) owner = type;
    return owner;
}

std::string visionBadgeLabel(int64_t channel) {
    const Group& group = groupOf(visionMappingTypeForChannel(channel));
    int64_t index = channel - group.base;
    if (index < 0 || static_cast<size_t>(index) >= group.labels.size()) return "VIS";
    return std::string(group.labels.begin()[index]);
}

}  // namespace quillora
