#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// Where a media item lives: an absolute URL, in practice a file URL ("file:///…" with its path
// percent-encoded). Stored as its text; a bare absolute path reads as the file URL for it.
class MediaURL {
public:
    // The file URL of an absolute path (a relative path is made absolute first).
    static MediaURL fileURL(const std::filesystem::path& path);
    // An absolute URL ("scheme:…") or an absolute path; none for anything else.
    static std::optional<MediaURL> fromString(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    bool isFileURL() const;
    // The decoded path of a file URL; empty for other URLs.
    std::filesystem::path path() const;
    // The last component of the path, decoded ("party.time.gif").
    std::string lastPathComponent() const;
    // The last component without its last extension ("party.time").
    std::string lastPathComponentWithoutExtension() const;
    // The last extension without the dot, as written ("GIF"); empty when there is none.
    std::string pathExtension() const;

    friend bool operator==(const MediaURL&, const MediaURL&) = default;

private:
    explicit MediaURL(std::string text) : text_(std::move(text)) {}
    std::string decodedPath() const;

    std::string text_;
};

template <>
struct Coding<MediaURL> {
    static std::string typeName() { return "URL"; }
    // A text that is no URL is data corrupted ("Invalid URL string.").
    static MediaURL decode(const Decoder& decoder);
    static void encode(Encoder& encoder, const MediaURL& url);
};

}  // namespace quillora

template <>
struct std::hash<quillora::MediaURL> {
    size_t operator()(const quillora::MediaURL& url) const noexcept {
        return std::hash<std::string>()(url.absoluteString());
    }
};
