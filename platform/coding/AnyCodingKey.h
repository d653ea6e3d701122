#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// A coding key that can name any key: a text key, or a position in an array-like container.
struct AnyCodingKey {
    std::string stringValue;
    std::optional<int64_t> intValue;

    explicit AnyCodingKey(std::string_view text) : stringValue(text) {}
    explicit AnyCodingKey(const char* text) : stringValue(text) {}
    explicit AnyCodingKey(std::string text) : stringValue(std::move(text)) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    explicit AnyCodingKey(I index)
        : stringValue(std::to_string(index)), intValue(static_cast<int64_t>(index)) {}

    // The form the platform's errors use: CodingKeys(stringValue: "x", intValue: nil).
    std::string debugDescription() const;

    friend bool operator==(const AnyCodingKey&, const AnyCodingKey&) = default;
};

// A readable path: text keys joined by dots, positions in brackets ("tracks[2].name").
std::string codingPathDescription(const CodingPath& path);

}  // namespace quillora
