#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/coding/Coding.h"
#include "platform/coding/DecodingError.h"

namespace quillora {

// One list element whose DecodingError becomes an empty value instead of failing the list.
// It decodes the element from the very same decoder, so a list of Resilient<T> reads exactly
// the stored form of a list of T. Decodable only.
template <class T>
struct Resilient {
    std::optional<T> value;
};

template <class T>
struct Coding<Resilient<T>> {
    static std::string typeName() { return "Resilient<" + detail::codingTypeName<T>() + ">"; }
    static Resilient<T> decode(const Decoder& decoder) {
        try {
            return Resilient<T>{Coding<T>::decode(decoder)};
        } catch (const DecodingError&) {
            // Only a damaged element is dropped; anything else (out of memory, a broken
            // invariant) is no fault of the stored form and fails the whole read.
            return Resilient<T>{};
        }
    }
};

template <class T>
struct ResilientCompaction {
    std::vector<T> values;  // the present elements, in stored order
    size_t droppedCount = 0;
};

// Keeps the elements that decoded, in their stored order, and counts the ones dropped.
template <class T>
ResilientCompaction<T> compactResilient(std::vector<Resilient<T>> elements) {
    ResilientCompaction<T> result;
    result.values.reserve(elements.size());
    for (Resilient<T>& element : elements) {
        if (element.value)
            result.values.push_back(std::move(*element.value));
        else
            ++result.droppedCount;
    }
    return result;
}

}  // namespace quillora
