#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/log/Log.h"

namespace quillora {

// A stored list read element by element, with the same stored form as a list of T: at most
// Maximum elements are read (those beyond are dropped with a log line, unread), and an element
// that fails to decode is left empty with a log line, never its neighbours. Decodable only.
template <class T, std::size_t Maximum>
struct BoundedStoredList {
    std::vector<std::optional<T>> elements;  // in stored order; none where one was unreadable

    // The readable elements in stored order.
    std::vector<T> present() && {
        std::vector<T> values;
        values.reserve(elements.size());
        for (std::optional<T>& element : elements)
            if (element) values.push_back(std::move(*element));
        return values;
    }
    // Every position kept: an unreadable element is replaced by standIn(its index), for lists
    // whose users reach an entry by its position.
    template <class StandIn>
    std::vector<T> withStandIns(StandIn standIn) && {
        std::vector<T> values;
        values.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
            values.push_back(elements[i] ? std::move(*elements[i]) : standIn(i));
        return values;
    }
};

template <class T, std::size_t Maximum>
struct Coding<BoundedStoredList<T, Maximum>> {
    static std::string typeName() { return "Array<" + detail::codingTypeName<T>() + ">"; }
    static BoundedStoredList<T, Maximum> decode(const Decoder& decoder) {
        UnkeyedDecodingContainer list = decoder.unkeyedContainer();
        std::size_t stored = list.count();
        std::size_t count = std::min(stored, Maximum);
        if (count < stored)
            logf("[StoredList] %s: reading %zu of %zu elements", codingPathDescription(list.codingPath()).c_str(), count,
                 stored);
        BoundedStoredList<T, Maximum> result;
        result.elements.reserve(count);
        while (list.currentIndex() < count) {
            try {
                result.elements.emplace_back(list.decode<T>());
            } catch (const DecodingError& error) {
                logLine(std::string("[StoredList] dropped an unreadable element: ") + error.what());
                result.elements.emplace_back(std::nullopt);
                list.skip();
            }
        }
        return result;
    }
};

}  // namespace quillora
