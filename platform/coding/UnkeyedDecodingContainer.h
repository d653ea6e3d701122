#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/coding/Coding.h"

namespace quillora {

// A container over a stored array, read front to back. The position advances only when a
// read succeeds, so a failing element can be read again as something else.
class UnkeyedDecodingContainer {
public:
    size_t count() const;
    bool isAtEnd() const { return currentIndex_ >= count(); }
    size_t currentIndex() const { return currentIndex_; }

    template <class T>
    T decode() {
        T value = Coding<T>::decode(currentElement(&detail::codingTypeName<T>));
        ++currentIndex_;
        return value;
    }
    // At the end or null (which is consumed): none.
    template <class T>
    std::optional<T> decodeIfPresent() {
        if (isAtEnd() || decodeNil()) return std::nullopt;
        return decode<T>();
    }
    // Consumes a null and says so; valueNotFound at the end.
    bool decodeNil();
    // Steps over the current element without reading it.
    void skip();

    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();
    Decoder superDecoder();

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

private:
    friend class Decoder;
    friend class KeyedDecodingContainer;

    UnkeyedDecodingContainer(const nlohmann::json* array, detail::PathPointer path)
        : array_(array), path_(std::move(path)) {}
    // The decoder of the current element; valueNotFound for the named type at the end.
    Decoder currentElement(std::string (*typeName)()) const;

    const nlohmann::json* array_;
    detail::PathPointer path_;
    size_t currentIndex_ = 0;
};

}  // namespace quillora
