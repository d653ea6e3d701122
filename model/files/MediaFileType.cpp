#include "model/files/MediaFileType.h"

#include <array>
#include <cctype>
#include <string>

namespace quillora {

std::string_view rawValue(MediaFileType type) {
    switch (type) {
        case MediaFileType::video: return "video";
        case MediaFileType::image: return "image";
        case MediaFileType::gif: return "gif";
    }
    return "video";
}

std::optional<MediaFileType> mediaFileTypeFromFileExtension(std::string_view extension) {
    std::string lower(extension);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 6> videos{"mp4", "mov", "m4v", "avi", "mkv", "webm"};
    static constexpr std::array<std::string_view, 6> images{"jpg", "jpeg", "png", "bmp", "tiff", "heic"};
    for (std::string_view candidate : videos)
        if (lower == candidate) return MediaFileType::video;
    if (lower == "gif") return MediaFileType::gif;
    for (std::string_view candidate : images)
        if (lower == candidate) return MediaFileType::image;
    return std::nullopt;
}

}  // namespace quillora
