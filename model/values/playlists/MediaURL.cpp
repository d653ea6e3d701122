#include "model/values/playlists/MediaURL.h"

#include <cctype>
#include <system_error>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

constexpr std::string_view fileScheme = "file://";

bool keptInPath(unsigned char c) {
    if (std::isalnum(c)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/':
            return true;
        default:
            return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

// "scheme:" with a letter first, then letters, digits, "+", "-" or ".".
bool hasScheme(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

MediaURL MediaURL::fileURL(const std::filesystem::path& path) {
    std::string text(fileScheme);
    std::error_code error;
    std::string absolute = path.is_absolute() ? path.string() : std::filesystem::absolute(path, error).string();
    if (absolute.empty() || absolute.front() != '/') absolute.insert(absolute.begin(), '/');
    static constexpr char digits[] = "0123456789ABCDEF";
    for (unsigned char c : absolute) {
        if (keptInPath(c)) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back('%');
            text.push_back(digits[c >> 4]);
            text.push_back(digits[c & 15]);
        }
    }
    return MediaURL(std::move(text));
}

std::optional<MediaURL> MediaURL::fromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '/') return fileURL(std::filesystem::path(std::string(text)));
    if (!hasScheme(text)) return std::nullopt;
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F) return std::nullopt;
    return MediaURL(std::string(text));
}

bool MediaURL::isFileURL() const { return text_.starts_with(fileScheme); }

std::string MediaURL::decodedPath() const {
    std::string_view rest(text_);
    if (isFileURL()) {
        rest.remove_prefix(fileScheme.size());
        // A host before the path ("file://localhost/…") is not part of it.
        size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    } else {
        size_t start = rest.find("://");
        if (start == std::string_view::npos) return {};
        rest.remove_prefix(start + 3);
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        rest = rest.substr(slash);
    }
    size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    return percentDecoded(rest);
}

std::filesystem::path MediaURL::path() const {
    if (!isFileURL()) return {};
    return std::filesystem::path(decodedPath());
}

std::string MediaURL::lastPathComponent() const {
    std::string path = decodedPath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MediaURL::lastPathComponentWithoutExtension() const {
    std::string name = lastPathComponent();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string MediaURL::pathExtension() const {
    std::string name = lastPathComponent();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

MediaURL Coding<MediaURL>::decode(const Decoder& decoder) {
    std::string text = Coding<std::string>::decode(decoder);
    std::optional<MediaURL> url = MediaURL::fromString(text);
    if (!url) throw DecodingError::dataCorrupted(decoder, "Invalid URL string.");
    return *url;
}

void Coding<MediaURL>::encode(Encoder& encoder, const MediaURL& url) {
    Coding<std::string>::encode(encoder, url.absoluteString());
}

}  // namespace quillora
