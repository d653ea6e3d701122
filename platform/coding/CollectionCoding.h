#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/coding/Coding.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/coding/SingleValueDecodingContainer.h"
#include "platform/coding/SingleValueEncodingContainer.h"
#include "platform/coding/UnkeyedDecodingContainer.h"
#include "platform/coding/UnkeyedEncodingContainer.h"

namespace quillora {

// An array.
template <class T>
struct Coding<std::vector<T>> {
    static std::string typeName() { return "Array<" + detail::codingTypeName<T>() + ">"; }
    static std::vector<T> decode(const Decoder& decoder) {
        UnkeyedDecodingContainer container = decoder.unkeyedContainer();
        std::vector<T> values;
        values.reserve(container.count());
        while (!container.isAtEnd()) values.push_back(container.decode<T>());
        return values;
    }
    static void encode(Encoder& encoder, const std::vector<T>& values) {
        UnkeyedEncodingContainer container = encoder.unkeyedContainer();
        container.reserve(values.size());
        for (const T& value : values) container.encode(value);
    }
};

// Null is none; none is written as null (a keyed container's encodeIfPresent omits the key).
template <class T>
struct Coding<std::optional<T>> {
    static std::string typeName() { return "Optional<" + detail::codingTypeName<T>() + ">"; }
    static std::optional<T> decode(const Decoder& decoder) {
        if (decoder.isNil()) return std::nullopt;
        return Coding<T>::decode(decoder);
    }
    static void encode(Encoder& encoder, const std::optional<T>& value) {
        if (value)
            Coding<T>::encode(encoder, *value);
        else
            encoder.singleValueContainer().encodeNil();
    }
};

// A dictionary keyed by text: a stored object.
template <class T>
struct Coding<std::map<std::string, T>> {
    static std::string typeName() { return "Dictionary<String, " + detail::codingTypeName<T>() + ">"; }
    static std::map<std::string, T> decode(const Decoder& decoder) {
        KeyedDecodingContainer container = decoder.container();
        std::map<std::string, T> values;
        for (std::string& key : container.allKeys()) {
            T value = container.decode<T>(key);
            values.emplace(std::move(key), std::move(value));
        }
        return values;
    }
    static void encode(Encoder& encoder, const std::map<std::string, T>& values) {
        KeyedEncodingContainer container = encoder.container();
        for (const auto& [key, value] : values) container.encode(key, value);
    }
};

// A shared reference type: decoded through the type's own decode (which may return the
// shared pointer itself); a null pointer is written as null.
template <class T>
struct Coding<std::shared_ptr<T>> {
    static std::string typeName() { return detail::codingTypeName<T>(); }
    static std::shared_ptr<T> decode(const Decoder& decoder) {
        auto decoded = Coding<std::remove_const_t<T>>::decode(decoder);
        if constexpr (std::is_convertible_v<decltype(decoded), std::shared_ptr<T>>)
            return decoded;
        else
            return std::make_shared<T>(std::move(decoded));
    }
    static void encode(Encoder& encoder, const std::shared_ptr<T>& value) {
        if (value)
            Coding<std::remove_const_t<T>>::encode(encoder, *value);
        else
            encoder.singleValueContainer().encodeNil();
    }
};

}  // namespace quillora
