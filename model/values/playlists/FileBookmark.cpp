#include "model/values/playlists/FileBookmark.h"

#include <cstdint>
#include <system_error>

#include <unistd.h>

namespace quillora {

std::optional<std::string> FileBookmark::make(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error || !std::filesystem::exists(absolute, error) || error) return std::nullopt;
    return absolute.lexically_normal().string();
}

std::optional<std::filesystem::path> FileBookmark::resolve(std::string_view bookmark) {
    if (bookmark.empty() || bookmark.front() != '/' || bookmark.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::filesystem::path file{std::string(bookmark)};
    std::error_code error;
    if (!std::filesystem::exists(file, error) || error) return std::nullopt;
    return file;
}

bool FileBookmark::startAccessing(const std::filesystem::path& file) {
    return !file.empty() && ::access(file.c_str(), R_OK) == 0;
}

std::string FileBookmark::base64Encoded(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t triple = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                          static_cast<uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(alphabet[(triple >> shift) & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t triple = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) triple |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        text.push_back(alphabet[(triple >> 18) & 63]);
        text.push_back(alphabet[(triple >> 12) & 63]);
        text.push_back(rest == 2 ? alphabet[(triple >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> FileBookmark::base64Decoded(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace quillora
