#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace quillora {

// The built-in effect kinds by name; the add browser uses it as the selection type of its
// item lists. The raw string of each case is the case name, letter for letter.
enum class FilterType : uint8_t {
    image,
    video,
    gif,
    mixer,
    falseColor,
    hueShift,
    invert,
    colorFlip,
    rgbOffset,
    posterize,
    darker,
    brighter,
    blackAndWhite,
    contrast,
    vignette,
    shapeMask,
    filmic,
    ouff,
    vhsBlur,
    vintage,
    ditherFloyd,
    traceEdges,
    strobe,
    zoomBlur,
    blur,
    noise,
    glitch,
    glitchBlocks,
    verticalGlitch,
    heightField,
    pixelHeightField,
    ruttEtra,
    videoWave,
    repeatEdges,
    refract,
    stars,
    galactic,
    galaxy,
    circleTunnel,
    randomShapes,
    tunnel,
    seeThrough,
    blender,
    text,
    feedback,
    feedbackInvert,
    dovuTrace,
    smearOut,
    drip,
    smear,
    mosh,
    looper,
    feedbackHue,
    feedbackBlender,
    mirror,
    mirrorScroll,
    mirrorEdge,
    fractals,
    kaleidoscope,
    zoom,
    rotate,
    shake,
    mirrorZoom,
    transition,
};

inline constexpr size_t filterTypeCount = 64;

// Every case in declaration order.
const std::array<FilterType, filterTypeCount>& allFilterTypes();
std::string_view rawValue(FilterType type);
// The case whose name is exactly the text; none otherwise.
std::optional<FilterType> filterTypeFromRawValue(std::string_view rawValue);

}  // namespace quillora

// Hashed by its raw string.
template <>
struct std::hash<quillora::FilterType> {
    size_t operator()(quillora::FilterType type) const noexcept {
        return std::hash<std::string_view>()(quillora::rawValue(type));
    }
};
