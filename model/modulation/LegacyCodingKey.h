#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A key that older files used and the current key set no longer lists. Any text makes one; it
// has no integer form.
struct LegacyCodingKey {
    std::string stringValue;

    explicit LegacyCodingKey(std::string_view text) : stringValue(text) {}
    static std::optional<LegacyCodingKey> fromIntValue(int) { return std::nullopt; }
    std::optional<int> intValue() const { return std::nullopt; }
};

}  // namespace quillora
