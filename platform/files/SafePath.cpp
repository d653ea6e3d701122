#include "platform/files/SafePath.h"

#include <system_error>

namespace quillora {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
void truncateOnCharacterBoundary(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

}  // namespace

std::optional<std::string> SafePath::sanitizedComponent(std::string_view name) {
    while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;

    std::string component;
    component.reserve(name.size());
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        bool unsafe = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
        component.push_back(unsafe ? '_' : c);
    }
    if (component.front() == '.') component.front() = '_';
    truncateOnCharacterBoundary(component, maximumComponentLength);
    while (!component.empty() && isBlank(component.back())) component.pop_back();
    if (component.empty()) return std::nullopt;
    return component;
}

std::optional<std::filesystem::path> SafePath::join(const std::filesystem::path& folder, std::string_view name) {
    std::optional<std::string> component = sanitizedComponent(name);
    if (!component) return std::nullopt;
    std::filesystem::path joined = folder / *component;
    if (!isInside(folder, joined)) return std::nullopt;
    return joined;
}

std::optional<std::filesystem::path> SafePath::joinRelative(const std::filesystem::path& folder,
                                                            std::string_view relativePath) {
    if (relativePath.empty() || relativePath.front() == '/') return std::nullopt;
    std::filesystem::path joined = folder;
    bool any = false;
    while (!relativePath.empty()) {
        size_t slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        std::optional<std::string> clean = sanitizedComponent(part);
        if (!clean || *clean != part) return std::nullopt;
        joined /= *clean;
        any = true;
    }
    if (!any || !isInside(folder, joined)) return std::nullopt;
    return joined;
}

bool SafePath::isInside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error) return false;
    std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(candidate, error), error);
    if (error) return false;
    auto baseEnd = base.end();
    // weakly_canonical keeps a trailing separator as an empty last element; it does not count.
    if (base.has_relative_path() && base.filename().empty()) --baseEnd;
    auto position = resolved.begin();
    for (auto part = base.begin(); part != baseEnd; ++part, ++position)
        if (position == resolved.end() || *position != *part) return false;
    for (; position != resolved.end(); ++position)
        if (!position->empty()) return true;
    return false;
}

}  // namespace quillora
