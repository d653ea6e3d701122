#pragma once

#include <cstddef>

#include "platform/coding/Coding.h"

namespace quillora {

// A container that appends to a stored array.
class UnkeyedEncodingContainer {
public:
    template <class T>
    void encode(const T& value) {
        Encoder encoder = appendElement();
        Coding<T>::encode(encoder, value);
    }
    void encode(const char* value) { encode(std::string_view(value)); }
    void encodeNil();

    // These elements live in boxes until the encoding ends, so their containers stay valid
    // while more elements are appended.
    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();
    Encoder superEncoder();

    size_t count() const;
    void reserve(size_t count);

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

private:
    friend class Encoder;
    friend class KeyedEncodingContainer;

    UnkeyedEncodingContainer(nlohmann::json* array, detail::PathPointer path)
        : array_(array), path_(std::move(path)) {}
    // A new null element, written in place; used only for the duration of one encode call.
    Encoder appendElement();
    // A new element held in a box, for handles that outlive the call.
    Encoder appendBoxedElement();

    nlohmann::json* array_;
    detail::PathPointer path_;
};

}  // namespace quillora
