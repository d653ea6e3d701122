#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/Coding.h"
#include "platform/coding/DecodingError.h"

namespace quillora {

// A container over a stored object; keys are the stored texts exactly.
class KeyedDecodingContainer {
public:
    bool contains(std::string_view key) const;
    // The keys present, in stored (sorted) order.
    std::vector<std::string> allKeys() const;

    // Missing key: keyNotFound; null: valueNotFound; otherwise the type's own errors.
    template <class T>
    T decode(std::string_view key) const {
        return Coding<T>::decode(decoderForKey(key));
    }
    // For keys read leniently: absent, null or unreadable as T all give none.
    template <class T>
    std::optional<T> decodeLeniently(std::string_view key) const {
        try {
            return decodeIfPresent<T>(key);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }
    // Absent or null: none. Present with a wrong type: the type's error.
    template <class T>
    std::optional<T> decodeIfPresent(std::string_view key) const {
        const nlohmann::json* value = find(key);
        if (!value || valueIsNull(*value)) return std::nullopt;
        return Coding<T>::decode(decoderForKey(key));
    }
    // Whether the value under the key is null; keyNotFound when the key is missing.
    bool decodeNil(std::string_view key) const;

    KeyedDecodingContainer nestedContainer(std::string_view key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(std::string_view key) const;
    // The decoder of the value under "super" / under the key; a missing key gives a decoder
    // over null (as the platform does).
    Decoder superDecoder() const;
    Decoder superDecoder(std::string_view key) const;
    // The decoder of the value under the key; keyNotFound when it is missing.
    Decoder decoderForKey(std::string_view key) const;

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

private:
    friend class Decoder;
    friend class UnkeyedDecodingContainer;

    KeyedDecodingContainer(const nlohmann::json* object, detail::PathPointer path)
        : object_(object), path_(std::move(path)) {}
    const nlohmann::json* find(std::string_view key) const;
    static bool valueIsNull(const nlohmann::json& value);
    DecodingError keyNotFoundError(std::string_view key, const std::string& description) const;

    const nlohmann::json* object_;
    detail::PathPointer path_;
};

}  // namespace quillora
