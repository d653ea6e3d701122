#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/log/Log.h"

namespace quillora {

// Reads the stored array under the key, keeping at most `maximum` elements: a file may list
// any number, so the elements beyond the cap are dropped with one log line (the refusal with
// its coding path) and never decoded. Absent or null: none; not an array: the decoder's error.
template <class T>
std::optional<std::vector<T>> decodeBoundedListIfPresent(const KeyedDecodingContainer& container,
                                                         std::string_view key, size_t maximum) {
    if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    const size_t count = list.count();
    std::vector<T> values;
    values.reserve(std::min(count, maximum));
    while (!list.isAtEnd() && values.size() < maximum) values.push_back(list.template decode<T>());
    if (count > maximum) {
        DecodingError refusal = DecodingError::dataCorruptedForKey(
            key, container,
            "Kept the first " + std::to_string(maximum) + " of " + std::to_string(count) + " elements");
        logLine(refusal.what());
    }
    return values;
}

// As decodeBoundedListIfPresent, but an element that fails to decode is dropped with a log
// line (its refusal) and its neighbours are kept.
template <class T>
std::optional<std::vector<T>> decodeListDroppingBadElementsIfPresent(const KeyedDecodingContainer& container,
                                                                     std::string_view key, size_t maximum) {
    if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    const size_t count = list.count();
    std::vector<T> values;
    values.reserve(std::min(count, maximum));
    while (!list.isAtEnd() && list.currentIndex() < maximum) {
        try {
            values.push_back(list.template decode<T>());
        } catch (const DecodingError& error) {
            logLine(error.what());
            list.skip();
        }
    }
    if (count > maximum) {
        DecodingError refusal = DecodingError::dataCorruptedForKey(
            key, container,
            "Read the first " + std::to_string(maximum) + " of " + std::to_string(count) + " elements");
        logLine(refusal.what());
    }
    return values;
}

// As decodeBoundedListIfPresent for a key that must be present (keyNotFound when it is
// missing, valueNotFound for null).
template <class T>
std::vector<T> decodeBoundedList(const KeyedDecodingContainer& container, std::string_view key, size_t maximum) {
    if (auto values = decodeBoundedListIfPresent<T>(container, key, maximum)) return std::move(*values);
    return container.decode<std::vector<T>>(key);  // absent: keyNotFound; null: valueNotFound
}

}  // namespace quillora
