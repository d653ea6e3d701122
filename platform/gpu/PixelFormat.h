#pragma once

#include <cstddef>
#include <string_view>

namespace quillora::gpu {

// Texel layouts the engine uses. GL enums are returned as unsigned so this header stays free of GL
// includes (engine headers are included next to Qt's).
enum class PixelFormat {
    RGBA8,
    // Four 8-bit channels stored like RGBA8 but uploaded and read back in B, G, R, A order: the
    // pool's "BGR" texture, which keeps its alpha so a transparent frame reads back as all zero.
    BGRA8,
    RGBA16F,
    RGBA32F,
    R32F,
    R8,
    RGB8,
};

unsigned glInternalFormat(PixelFormat format);
// Client-side layout used for uploads and read-backs.
unsigned glFormat(PixelFormat format);
unsigned glType(PixelFormat format);
std::size_t bytesPerPixel(PixelFormat format);
int channelCount(PixelFormat format);
// Float or half-float texels.
bool isFloat(PixelFormat format);
std::string_view pixelFormatName(PixelFormat format);

}  // namespace quillora::gpu
