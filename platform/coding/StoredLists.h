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

// Readers of stored lists and keyed tables. A file may list any number of elements, so at most a
// cap of them is read (the rest are never decoded); where the readers say so, an element that
// cannot be read is dropped with a log line and its neighbours stay. Absent or null keys give none;
// a value of the wrong kind fails the ...IfPresent readers and gives none (with a log line) from
// the ...Leniently ones.

namespace detail {

inline void logStoredListLosses(std::string path, std::string_view key, size_t beyondCap) {
    if (beyondCap == 0) return;
    if (!key.empty()) {
        if (!path.empty()) path += '.';
        path += key;
    }
    logf("[STORED] left out %zu element(s) of %s beyond the cap", beyondCap, path.c_str());
}

// Up to cap elements, each read on its own: an unreadable one is an empty Resilient in its place,
// with its refusal (and coding path) in the log.
template <class T>
std::vector<Resilient<T>> decodeEachInPlace(UnkeyedDecodingContainer& list, size_t cap, const std::string& path,
                                            std::string_view key) {
    const size_t count = list.count();
    const size_t read = std::min(count, cap);
    std::vector<Resilient<T>> elements;
    elements.reserve(read);
    while (list.currentIndex() < read) {
        try {
            elements.push_back(Resilient<T>{list.template decode<T>()});
        } catch (const DecodingError& error) {
            logf("[STORED] dropped an unreadable element: %s", error.what());
            elements.emplace_back();
            list.skip();
        }
    }
    logStoredListLosses(path, key, count - read);
    return elements;
}

}  // namespace detail

// Keeps every element's place: an unreadable element is an empty Resilient where it stood. Absent
// or null: none; a value that is no list: its decoding error.
template <class T>
std::optional<std::vector<Resilient<T>>> decodeEachInPlaceIfPresent(const KeyedDecodingContainer& container,
                                                                    std::string_view key, size_t cap) {
    if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    return detail::decodeEachInPlace<T>(list, cap, codingPathDescription(container.codingPath()), key);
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

// Every place kept: an unreadable element is replaced by standIn(its index), for lists whose users
// reach an entry by its position.
template <class T, class StandIn>
std::vector<T> fillStandIns(std::vector<Resilient<T>> elements, StandIn standIn) {
    std::vector<T> values;
    values.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        values.push_back(elements[i].value ? std::move(*elements[i].value) : standIn(i));
    return values;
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

// A list read strictly (any unreadable element fails it) but only up to the cap: the elements
// beyond it are never decoded and are dropped with one log line.
template <class T>
std::optional<std::vector<T>> decodeBoundedListIfPresent(const KeyedDecodingContainer& container, std::string_view key,
                                                         size_t cap) {
    if (!container.contains(key) || container.decodeNil(key)) return std::nullopt;
    UnkeyedDecodingContainer list = container.nestedUnkeyedContainer(key);
    const size_t count = list.count();
    const size_t read = std::min(count, cap);
    std::vector<T> values;
    values.reserve(read);
    while (list.currentIndex() < read) values.push_back(list.template decode<T>());
    detail::logStoredListLosses(codingPathDescription(container.codingPath()), key, count - read);
    return values;
}

// As decodeBoundedListIfPresent for a key that must be present (keyNotFound when it is missing,
// valueNotFound for null).
template <class T>
std::vector<T> decodeBoundedList(const KeyedDecodingContainer& container, std::string_view key, size_t cap) {
    if (auto values = decodeBoundedListIfPresent<T>(container, key, cap)) return std::move(*values);
    return container.decode<std::vector<T>>(key);  // absent: keyNotFound; null: valueNotFound
}

// A list read whole, for lists whose places other stored values name: any unreadable element fails
// it, and so does a list longer than the cap.
template <class T>
std::vector<T> decodeWholeList(const KeyedDecodingContainer& container, std::string_view key, size_t cap) {
    if (container.nestedUnkeyedContainer(key).count() > cap)
        throw DecodingError::dataCorruptedForKey(key, container, "The list is longer than its cap");
    return container.decode<std::vector<T>>(key);
}

// A keyed table read entry by entry: an unreadable entry is dropped, entries past the cap are not
// read; a value that is no table gives none (with a log line).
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
    for (size_t i = 0; i < read; ++i) {
        try {
            T value = table->template decode<T>(keys[i]);
            values.emplace(std::move(keys[i]), std::move(value));
        } catch (const DecodingError& error) {
            logf("[STORED] dropped an unreadable element: %s", error.what());
        }
    }
    detail::logStoredListLosses(codingPathDescription(container.codingPath()), key, keys.size() - read);
    return values;
}

// A whole stored document that is one list (a settings value, for example), read as
// decodeEachInPlace reads a keyed list. Decodable only.
template <class T, size_t Maximum>
struct BoundedStoredList {
    std::vector<Resilient<T>> elements;  // in stored order; empty where one was unreadable

    std::vector<T> present() && { return compactResilient(std::move(elements)).values; }
};

template <class T, size_t Maximum>
struct Coding<BoundedStoredList<T, Maximum>> {
    static std::string typeName() { return "Array<" + detail::codingTypeName<T>() + ">"; }
    static BoundedStoredList<T, Maximum> decode(const Decoder& decoder) {
        UnkeyedDecodingContainer list = decoder.unkeyedContainer();
        return {detail::decodeEachInPlace<T>(list, Maximum, codingPathDescription(list.codingPath()), {})};
    }
};

}  // namespace quillora
