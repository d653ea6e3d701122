#include "platform/gpu/Texture.h"

#include <epoxy/gl.h>

#include <atomic>

#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ContextObjects.h"

namespace quillora::gpu {

namespace {

std::atomic<std::uint64_t> nextSerial{1};

void clearErrors() {
    // Bounded: a lost context can report errors forever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

// Sets pixel-store state for tightly packed client memory and puts the caller's state back.
class PixelStore {
public:
    PixelStore(GLenum alignment, GLenum rowLength, GLenum bufferBinding, GLenum bufferTarget, GLint rowPixels)
        : alignmentName_(alignment), rowLengthName_(rowLength), bufferTarget_(bufferTarget) {
        glGetIntegerv(alignment, &alignment_);
        glGetIntegerv(rowLength, &rowLength_);
        glGetIntegerv(bufferBinding, &buffer_);
        glPixelStorei(alignment, 1);
        glPixelStorei(rowLength, rowPixels);
        // A bound pixel buffer would turn our pointer into an offset.
        if (buffer_) glBindBuffer(bufferTarget, 0);
    }
    ~PixelStore() {
        glPixelStorei(alignmentName_, alignment_);
        glPixelStorei(rowLengthName_, rowLength_);
        if (buffer_) glBindBuffer(bufferTarget_, static_cast<GLuint>(buffer_));
    }
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

private:
    GLenum alignmentName_;
    GLenum rowLengthName_;
    GLenum bufferTarget_;
    GLint alignment_ = 4;
    GLint rowLength_ = 0;
    GLint buffer_ = 0;
};

}  // namespace

std::optional<Texture> Texture::create(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (!ContextFamily::ensureCurrent()) return std::nullopt;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return std::nullopt;

    clearErrors();
    Texture texture;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture.id_);
    if (texture.id_ == 0) return std::nullopt;
    texture.width_ = width;
    texture.height_ = height;
    texture.format_ = format;
    texture.serial_ = nextSerial.fetch_add(1);
    glTextureStorage2D(texture.id_, 1, glInternalFormat(format), width, height);
    if (glGetError() != GL_NO_ERROR) return std::nullopt;  // out of memory; the destructor deletes the name
    texture.setFilter(Filter::Linear);
    texture.setWrap(Wrap::ClampToEdge);
    return texture;
}

Texture::~Texture() {
    release();
}

Texture::Texture(Texture&& other) noexcept
    : id_(other.id_), width_(other.width_), height_(other.height_), format_(other.format_), serial_(other.serial_) {
    other.id_ = 0;
    other.serial_ = 0;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        release();
        id_ = other.id_;
        width_ = other.width_;
        height_ = other.height_;
        format_ = other.format_;
        serial_ = other.serial_;
        other.id_ = 0;
        other.serial_ = 0;
    }
    return *this;
}

void Texture::release() {
    if (id_ == 0) return;
    // Without any context the name cannot be deleted; leaking it beats calling GL with none.
    if (ContextFamily::ensureCurrent()) {
        ContextObjects::textureDestroyed(serial_);
        glDeleteTextures(1, &id_);
    }
    id_ = 0;
    serial_ = 0;
}

std::size_t Texture::byteSize() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * bytesPerPixel(format_);
}

bool Texture::upload(const void* pixels, std::size_t rowBytes) {
    if (!isValid() || !pixels || !ContextFamily::ensureCurrent()) return false;
    auto pixelBytes = bytesPerPixel(format_);
    if (rowBytes != 0 && (rowBytes % pixelBytes != 0 || rowBytes < pixelBytes * static_cast<std::size_t>(width_)))
        return false;
    GLint rowPixels = rowBytes == 0 ? 0 : static_cast<GLint>(rowBytes / pixelBytes);
    PixelStore store(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER,
                     rowPixels);
    glTextureSubImage2D(id_, 0, 0, 0, width_, height_, glFormat(format_), glType(format_), pixels);
    return true;
}

bool Texture::upload(std::span<const std::uint8_t> pixels) {
    if (pixels.size() != byteSize()) return false;
    return upload(pixels.data(), 0);
}

bool Texture::upload(std::span<const float> pixels) {
    auto count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                 static_cast<std::size_t>(channelCount(format_));
    if (!isValid() || pixels.size() != count || !ContextFamily::ensureCurrent()) return false;
    PixelStore store(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, 0);
    glTextureSubImage2D(id_, 0, 0, 0, width_, height_, glFormat(format_), GL_FLOAT, pixels.data());
    return true;
}

std::vector<std::uint8_t> Texture::readPixels() const {
    if (!isValid() || !ContextFamily::ensureCurrent()) return {};
    std::vector<std::uint8_t> pixels(byteSize());
    PixelStore store(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, 0);
    glGetTextureImage(id_, 0, glFormat(format_), glType(format_), static_cast<GLsizei>(pixels.size()), pixels.data());
    return pixels;
}

std::vector<float> Texture::readFloats() const {
    if (!isValid() || !ContextFamily::ensureCurrent()) return {};
    std::vector<float> values(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                              static_cast<std::size_t>(channelCount(format_)));
    PixelStore store(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, 0);
    glGetTextureImage(id_, 0, glFormat(format_), GL_FLOAT, static_cast<GLsizei>(values.size() * sizeof(float)),
                      values.data());
    return values;
}

void Texture::setFilter(Filter filter) {
    if (!isValid()) return;
    GLint value = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTextureParameteri(id_, GL_TEXTURE_MIN_FILTER, value);
    glTextureParameteri(id_, GL_TEXTURE_MAG_FILTER, value);
}

void Texture::setWrap(Wrap wrap) {
    if (!isValid()) return;
    GLint value = wrap == Wrap::Repeat ? GL_REPEAT : wrap == Wrap::MirroredRepeat ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
    glTextureParameteri(id_, GL_TEXTURE_WRAP_S, value);
    glTextureParameteri(id_, GL_TEXTURE_WRAP_T, value);
}

void Texture::bind(unsigned unit) const {
    glBindTextureUnit(unit, id_);
}

void Texture::bindImage(unsigned unit, unsigned access) const {
    glBindImageTexture(unit, id_, 0, GL_FALSE, 0, access, glInternalFormat(format_));
}

}  // namespace quillora::gpu
