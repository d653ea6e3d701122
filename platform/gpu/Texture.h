#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpu/PixelFormat.h"

namespace quillora::gpu {

// An owned 2-D GL texture with immutable storage. Move-only. Needs a current family context for
// every call; the destructor finds one itself (ContextFamily::ensureCurrent) so a texture may be
// dropped on any thread. Rows are in GL order: row 0 is the bottom of the image.
class Texture {
public:
    enum class Filter { Nearest, Linear };
    enum class Wrap { ClampToEdge, Repeat, MirroredRepeat };

    // Nothing when the size is out of range, no context is available, or GL runs out of memory.
    // New textures filter linearly and clamp to the edge.
    static std::optional<Texture> create(int width, int height, PixelFormat format);

    Texture() = default;
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    bool isValid() const { return id_ != 0; }
    unsigned id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    // Unique for the life of the process, unlike GL names, which are reused after deletion.
    std::uint64_t serial() const { return serial_; }
    std::size_t byteSize() const;

    // Replaces all texels from memory laid out in glFormat/glType of the format, rowBytes apart
    // (0: tightly packed).
    bool upload(const void* pixels, std::size_t rowBytes = 0);
    // Size-checked forms: bytes in the format's own layout, or floats with one value per channel
    // (GL converts them to the stored type).
    bool upload(std::span<const std::uint8_t> pixels);
    bool upload(std::span<const float> pixels);

    // Reads every texel back in the format's own layout (tightly packed).
    std::vector<std::uint8_t> readPixels() const;
    // Reads every texel back as floats, one per channel (8-bit formats as 0..1).
    std::vector<float> readFloats() const;

    void setFilter(Filter filter);
    void setWrap(Wrap wrap);

    // For sampling.
    void bind(unsigned unit) const;
    // For image load/store in compute shaders; access is GL_READ_ONLY, GL_WRITE_ONLY or
    // GL_READ_WRITE. The format must be image-compatible (not RGB8).
    void bindImage(unsigned unit, unsigned access) const;

private:
    void release();

    unsigned id_ = 0;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8;
    std::uint64_t serial_ = 0;
};

}  // namespace quillora::gpu
