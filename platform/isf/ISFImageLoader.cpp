#include "platform/isf/ISFImageLoader.h"

#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <mutex>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_DEFAULT_FAILURE
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace quillora::isf {
namespace {

bool isTIFF(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && ((std::memcmp(magic, "II*\0", 4) == 0) || (std::memcmp(magic, "MM\0*", 4) == 0) ||
                                (std::memcmp(magic, "II+\0", 4) == 0) || (std::memcmp(magic, "MM\0+", 4) == 0));
}

void silenceTIFF() {
    // libtiff prints warnings about private tags to stderr by default.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

ISFImageLoader::Image failure(std::string message) {
    ISFImageLoader::Image image;
    image.error = std::move(message);
    return image;
}

bool tooLarge(std::int64_t width, std::int64_t height) {
    return width <= 0 || height <= 0 || width > ISFImageLoader::maxDimension || height > ISFImageLoader::maxDimension ||
           width * height > ISFImageLoader::maxPixels;
}

std::string tooLargeMessage(const std::filesystem::path& path, std::int64_t width, std::int64_t height) {
    return path.string() + " is " + std::to_string(width) + "×" + std::to_string(height) +
           " pixels; images up to 16384×16384 and 64 megapixels can be imported";
}

ISFImageLoader::Dimensions dimensionsFailure(std::string message) {
    ISFImageLoader::Dimensions dimensions;
    dimensions.error = std::move(message);
    return dimensions;
}

ISFImageLoader::Dimensions dimensionsTIFF(const std::filesystem::path& path) {
    silenceTIFF();
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return dimensionsFailure("cannot read the TIFF file " + path.string());
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    if (tooLarge(width, height)) return dimensionsFailure(tooLargeMessage(path, width, height));
    return {static_cast<int>(width), static_cast<int>(height), {}};
}

ISFImageLoader::Dimensions dimensionsOther(const std::filesystem::path& path) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
        return dimensionsFailure("cannot decode " + path.string() + ": " +
                                 (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    if (tooLarge(width, height)) return dimensionsFailure(tooLargeMessage(path, width, height));
    return {width, height, {}};
}

ISFImageLoader::Image loadTIFF(const std::filesystem::path& path) {
    silenceTIFF();
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return failure("cannot read the TIFF file " + path.string());
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (tooLarge(width, height)) {
        TIFFClose(tiff);
        return failure(tooLargeMessage(path, width, height));
    }
    ISFImageLoader::Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // Bottom-left orientation gives rows in GL order; packed ABGR is R, G, B, A bytes in memory
    // on little-endian machines.
    int ok = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_BOTLEFT, 0);
    TIFFClose(tiff);
    if (!ok) return failure("cannot decode the TIFF file " + path.string());
    image.pixels.resize(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t p = raster[i];
        image.pixels[i * 4 + 0] = static_cast<uint8_t>(TIFFGetR(p));
        image.pixels[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(p));
        image.pixels[i * 4 + 2] = static_cast<uint8_t>(TIFFGetB(p));
        image.pixels[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(p));
    }
    return image;
}

ISFImageLoader::Image loadOther(const std::filesystem::path& path) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels))
        return failure("cannot decode " + path.string() + ": " +
                       (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    if (tooLarge(width, height))
        return failure(tooLargeMessage(path, width, height));
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    stbi_set_flip_vertically_on_load_thread(0);
    if (!data)
        return failure("cannot decode " + path.string() + ": " +
                       (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    ISFImageLoader::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace

ISFImageLoader::Dimensions ISFImageLoader::dimensions(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return dimensionsFailure("file not found: " + path.string());
    return isTIFF(path) ? dimensionsTIFF(path) : dimensionsOther(path);
}

ISFImageLoader::Image ISFImageLoader::load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return failure("file not found: " + path.string());
    try {
        return isTIFF(path) ? loadTIFF(path) : loadOther(path);
    } catch (const std::bad_alloc&) {
        return failure("not enough memory to decode " + path.string());
    }
}

}  // namespace quillora::isf
