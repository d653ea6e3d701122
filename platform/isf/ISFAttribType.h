#pragma once

#include <optional>
#include <string_view>

namespace quillora::isf {

// The kinds of input an ISF header can declare ("cube" is an imported or input cube map).
enum class ISFAttribType { Event, Bool, Long, Float, Point2D, Color, Image, Audio, AudioFFT, Cube };

// The header spelling ("event", "bool", "long", "float", "point2D", "color", "image", "audio",
// "audioFFT", "cube").
std::string_view isfAttribTypeName(ISFAttribType type);
// Reads a TYPE string; letter case is ignored because hand-written files vary ("point2d").
std::optional<ISFAttribType> isfAttribTypeFromName(std::string_view name);
// Image, audio, audioFFT and cube inputs are textures in the shader.
bool isfAttribTypeIsTexture(ISFAttribType type);

}  // namespace quillora::isf
