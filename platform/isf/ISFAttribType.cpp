#include "platform/isf/ISFAttribType.h"

#include <array>
#include <utility>

namespace quillora::isf {
namespace {

constexpr std::array<std::pair<ISFAttribType, std::string_view>, 10> kNames{{
    {ISFAttribType::Event, "event"},
    {ISFAttribType::Bool, "bool"},
    {ISFAttribType::Long, "long"},
    {ISFAttribType::Float, "float"},
    {ISFAttribType::Point2D, "point2D"},
    {ISFAttribType::Color, "color"},
    {ISFAttribType::Image, "image"},
    {ISFAttribType::Audio, "audio"},
    {ISFAttribType::AudioFFT, "audioFFT"},
    {ISFAttribType::Cube, "cube"},
}};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string_view isfAttribTypeName(ISFAttribType type) {
    for (auto& [t, name] : kNames)
        if (t == type) return name;
    return "unknown";
}

std::optional<ISFAttribType> isfAttribTypeFromName(std::string_view name) {
    for (auto& [t, known] : kNames)
        if (equalIgnoringCase(known, name)) return t;
    return std::nullopt;
}

bool isfAttribTypeIsTexture(ISFAttribType type) {
    return type == ISFAttribType::Image || type == ISFAttribType::Audio || type == ISFAttribType::AudioFFT ||
           type == ISFAttribType::Cube;
}

}  // namespace quillora::isf
