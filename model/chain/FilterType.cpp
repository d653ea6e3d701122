#include "model/chain/FilterType.h"

namespace quillora {
namespace {

constexpr std::array<std::string_view, filterTypeCount> rawValues{
    "image",
    "video",
    "gif",
    "mixer",
    "falseColor",
    "hueShift",
    "invert",
    "colorFlip",
    "rgbOffset",
    "posterize",
    "darker",
    "brighter",
    "blackAndWhite",
    "contrast",
    "vignette",
    "shapeMask",
    "filmic",
    "ouff",
    "vhsBlur",
    "vintage",
    "ditherFloyd",
    "traceEdges",
    "strobe",
    "zoomBlur",
    "blur",
    "noise",
    "glitch",
    "glitchBlocks",
    "verticalGlitch",
    "heightField",
    "pixelHeightField",
    "ruttEtra",
    "videoWave",
    "repeatEdges",
    "refract",
    "stars",
    "galactic",
    "galaxy",
    "circleTunnel",
    "randomShapes",
    "tunnel",
    "seeThrough",
    "blender",
    "text",
    "feedback",
    "feedbackInvert",
    "dovuTrace",
    "smearOut",
    "drip",
    "smear",
    "mosh",
    "looper",
    "feedbackHue",
    "feedbackBlender",
    "mirror",
    "mirrorScroll",
    "mirrorEdge",
    "fractals",
    "kaleidoscope",
    "zoom",
    "rotate",
    "shake",
    "mirrorZoom",
    "transition",
};

}  // namespace

const std::array<FilterType, filterTypeCount>& allFilterTypes() {
    static const auto types = [] {
        std::array<FilterType, filterTypeCount> result{};
        for (size_t i = 0; i < filterTypeCount; ++i) result[i] = static_cast<FilterType>(i);
        return result;
    }();
    return types;
}

std::string_view rawValue(FilterType type) { return rawValues[static_cast<size_t>(type)]; }

std::optional<FilterType> filterTypeFromRawValue(std::string_view raw) {
    for (size_t i = 0; i < filterTypeCount; ++i)
        if (rawValues[i] == raw) return static_cast<FilterType>(i);
    return std::nullopt;
}

}  // namespace quillora
