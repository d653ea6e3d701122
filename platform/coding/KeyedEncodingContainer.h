#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/coding/Coding.h"

namespace quillora {

// A container that writes a stored object; keys are written exactly as given. Writing a key
// again replaces its value.
class KeyedEncodingContainer {
public:
    template <class T>
    void encode(std::string_view key, const T& value) {
        Encoder encoder = encoderForKey(key);
        Coding<T>::encode(encoder, value);
    }
    void encode(std::string_view key, const char* value) { encode(key, std::string_view(value)); }
    // Writes nothing for none (an explicit null is encode with an optional).
    template <class T>
    void encodeIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) encode(key, *value);
    }
    void encodeNil(std::string_view key);

    KeyedEncodingContainer nestedContainer(std::string_view key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(std::string_view key);
    Encoder superEncoder();
    Encoder superEncoder(std::string_view key);
    // The encoder of the value under the key, which starts as null.
    Encoder encoderForKey(std::string_view key);
    // Encodes into a value of its own and stores it under the key only once that succeeded:
    // a failure leaves whatever the key held.
    void encodeThenStore(std::string_view key, const std::function<void(Encoder&)>& encode);

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

private:
    friend class Encoder;
    friend class UnkeyedEncodingContainer;

    KeyedEncodingContainer(nlohmann::json* object, detail::PathPointer path)
        : object_(object), path_(std::move(path)) {}

    nlohmann::json* object_;
    detail::PathPointer path_;
};

}  // namespace quillora
