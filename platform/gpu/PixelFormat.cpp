#include "platform/gpu/PixelFormat.h"

#include <epoxy/gl.h>

namespace quillora::gpu {

unsigned glInternalFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8: return GL_RGBA8;
        case PixelFormat::BGRA8: return GL_RGBA8;
        case PixelFormat::RGBA16F: return GL_RGBA16F;
        case PixelFormat::RGBA32F: return GL_RGBA32F;
        case PixelFormat::R32F: return GL_R32F;
        case PixelFormat::R8: return GL_R8;
        case PixelFormat::RGB8: return GL_RGB8;
    }
    return GL_RGBA8;
}

unsigned glFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8:
        case PixelFormat::RGBA16F:
        case PixelFormat::RGBA32F: return GL_RGBA;
        case PixelFormat::BGRA8: return GL_BGRA;
        case PixelFormat::R32F:
        case PixelFormat::R8: return GL_RED;
        case PixelFormat::RGB8: return GL_RGB;
    }
    return GL_RGBA;
}

unsigned glType(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8:
        case PixelFormat::BGRA8:
        case PixelFormat::R8:
        case PixelFormat::RGB8: return GL_UNSIGNED_BYTE;
        case PixelFormat::RGBA16F: return GL_HALF_FLOAT;
        case PixelFormat::RGBA32F:
        case PixelFormat::R32F: return GL_FLOAT;
    }
    return GL_UNSIGNED_BYTE;
}

int channelCount(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8:
        case PixelFormat::BGRA8:
        case PixelFormat::RGBA16F:
        case PixelFormat::RGBA32F: return 4;
        case PixelFormat::R32F:
        case PixelFormat::R8: return 1;
        case PixelFormat::RGB8: return 3;
    }
    return 4;
}

std::size_t bytesPerPixel(PixelFormat format) {
    switch (glType(format)) {
        case GL_HALF_FLOAT: return 2u * static_cast<std::size_t>(channelCount(format));
        case GL_FLOAT: return 4u * static_cast<std::size_t>(channelCount(format));
        default: return static_cast<std::size_t>(channelCount(format));
    }
}

bool isFloat(PixelFormat format) {
    auto type = glType(format);
    return type == GL_FLOAT || type == GL_HALF_FLOAT;
}

std::string_view pixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8: return "RGBA8";
        case PixelFormat::BGRA8: return "BGRA8";
        case PixelFormat::RGBA16F: return "RGBA16F";
        case PixelFormat::RGBA32F: return "RGBA32F";
        case PixelFormat::R32F: return "R32F";
        case PixelFormat::R8: return "R8";
        case PixelFormat::RGB8: return "RGB8";
    }
    return "unknown";
}

}  // namespace quillora::gpu
