#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/coding/Resilient.h"
#include "platform/log/Log.h"

namespace quillora {

// Readers of the lists and keyed tables that chains and tracks store: an element that cannot be
// read is dropped with a log line and its neighbours stay; elements past the cap are not read at
// all. Absent or null keys give none; a value of the wrong kind fails the ...IfPresent readers
// and gives none (with a log line) from the ...Leniently ones.

namespace detail {

inline void logDroppedElements(const KeyedDecodingContainer& container, std::string_view key, size_t dropped,
                               size_t beyondCap) {
    if (dropped == 0 && beyondCap == 0) return;
    std::string path = codingPathDescription(container.codingPath());
    if (!path.empty()) path += '.';
    path += key;
    if (dropped > 0) logf("[STORED] dropped %zu unreadable element(s) of %s", dropped, path.c_str());
    if (beyondCap > 0) logf("[STORED] left out %zu element(s) of %s beyond the cap", beyondCap, path.c_str());
}

}  // namespace detail

// Keeps every element's place: an unreadable element is an empty Resilient where it stood.
// Absent or null: none; a value that is no list: its decoding error.
template <class T>
std::optional<std::vector<Resilient<T>>> decodeEachInPlaceIfPresent(const KeyedDecodingContainer& container,
                                                                    std::string_view key, size_t cap) {
    if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    const size_t count = list.count();
    const size_t read = std::min(count, cap);
    std::vector<Resilient<T>> elements;
    elements.reserve(read);
    size_t dropped = 0;
    while (list.currentIndex() < read) {
        elements.push_back(list.template decode<Resilient<T>>());
        if (!elements.back().value) ++dropped;
    }
    detail::logDroppedElements(container, key, dropped, count - read);
    return elements;
}

// The same, with a value that is no list read as none (and a log line).
template <class T>
std::optional<std::vector<Resilient<T>>> decodeEachInPlaceLeniently(const KeyedDecodingContainer& container,
                                                                    std::string_view key, size_t cap) {
    try {
        return decodeEachInPlaceIfPresent<T>(container, key, cap);
    } catch (const DecodingError& error) {
        logf("[STORED] unreadable list: %s", error.what());
        return std::nullopt;
    }
}

// The elements that could be read, in their stored order.
template <class T>
std::optional<std::vector<T>> decodeEachIfPresent(const KeyedDecodingContainer& container, std::string_view key,
                                                  size_t cap) {
    auto elements = decodeEachInPlaceIfPresent<T>(container, key, cap);
    if (!elements) return std::nullopt;
    return compactResilient(std::move(*elements)).values;
}

template <class T>
std::optional<std::vector<T>> decodeEachLeniently(const KeyedDecodingContainer& container, std::string_view key,
                                                  size_t cap) {
    auto elements = decodeEachInPlaceLeniently<T>(container, key, cap);
    if (!elements) return std::nullopt;
    return compactResilient(std::move(*elements)).values;
}

// A list read whole, for lists whose places other stored values name: any unreadable element
// fails it, and so does a list longer than the cap.
template <class T>
std::vector<T> decodeWholeList(const KeyedDecodingContainer& container, std::string_view key, size_t cap) {
    if (container.nestedUnkeyedContainer(key).count() > cap)
        throw DecodingError::dataCorruptedForKey(key, container, "The list is longer than its cap");
    return container.decode<std::vector<T>>(key);
}

template <class T>
std::optional<std::map<std::string, T>> decodeEachEntryLeniently(const KeyedDecodingContainer& container,
                                                                 std::string_view key, size_t cap) {
    std::optional<KeyedDecodingContainer> table;
    try {
        if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
        table = container.nestedContainer(key);
    } catch (const DecodingError& error) {
        logf("[STORED] unreadable table: %s", error.what());
        return std::nullopt;
    }
    std::vector<std::string> keys = table->allKeys();
    const size_t read = std::min(keys.size(), cap);
    std::map<std::string, T> values;
    size_t dropped = 0;
    for (size_t i = 0; i < read; ++i) {
        auto element = table->template decode<Resilient<T>>(keys[i]);
        if (element.value)
            values.emplace(std::move(keys[i]), std::move(*element.value));
        else
            ++dropped;
    }
    detail::logDroppedElements(container, key, dropped, keys.size() - read);
    return values;
}

}  // namespace quillora
