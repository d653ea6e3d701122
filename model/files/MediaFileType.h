#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The kinds of local media file, told apart by file extension.
enum class MediaFileType : uint8_t { video, image, gif };

// "video", "image", "gif".
std::string_view rawValue(MediaFileType type);
// The kind for a file extension (without the dot), compared lower-cased; none for any other.
std::optional<MediaFileType> mediaFileTypeFromFileExtension(std::string_view extension);

}  // namespace quillora
