#include "platform/coding/UnkeyedDecodingContainer.h"

#include "platform/coding/CodingErrors.h"
#include "platform/coding/CodingSession.h"
#include "platform/coding/KeyedDecodingContainer.h"

namespace quillora {
namespace {
const char* const atEnd = "Unkeyed container is at end.";
}

size_t UnkeyedDecodingContainer::count() const { return array_->size(); }

Decoder UnkeyedDecodingContainer::currentElement(std::string (*typeName)()) const {
    auto index = static_cast<int64_t>(currentIndex_);
    if (isAtEnd())
        throw DecodingError::valueNotFound(
            typeName(), {detail::materializePath(path_, detail::CodingKeyRef::forIndex(index)), atEnd, nullptr});
    return Decoder(&(*array_)[currentIndex_], path_, detail::CodingKeyRef::forIndex(index));
}

bool UnkeyedDecodingContainer::decodeNil() {
    if (isAtEnd())
        throw DecodingError::valueNotFound(
            "Optional<Any>",
            {detail::materializePath(path_, detail::CodingKeyRef::forIndex(static_cast<int64_t>(currentIndex_))),
             atEnd, nullptr});
    if (!(*array_)[currentIndex_].is_null()) return false;
    ++currentIndex_;
    return true;
}

void UnkeyedDecodingContainer::skip() {
    if (!isAtEnd()) ++currentIndex_;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer() {
    auto index = static_cast<int64_t>(currentIndex_);
    if (isAtEnd())
        throw DecodingError::valueNotFound(
            "KeyedDecodingContainer",
            {codingPath(), "Cannot get nested keyed container -- unkeyed container is at end.", nullptr});
    const nlohmann::json& value = (*array_)[currentIndex_];
    auto path = detail::CodingKeyRef::forIndex(index);
    if (value.is_null())
        throw DecodingError::valueNotFound(
            "KeyedDecodingContainer",
            {detail::materializePath(path_, path), "Cannot get keyed decoding container -- found null value instead",
             nullptr});
    if (!value.is_object())
        throw detail::typeMismatchError("Dictionary<String, Any>", detail::materializePath(path_, path), value);
    ++currentIndex_;
    return KeyedDecodingContainer(&value, detail::extendPath(path_, path));
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer() {
    auto index = static_cast<int64_t>(currentIndex_);
    if (isAtEnd())
        throw DecodingError::valueNotFound(
            "UnkeyedDecodingContainer",
            {codingPath(), "Cannot get nested unkeyed container -- unkeyed container is at end.", nullptr});
    const nlohmann::json& value = (*array_)[currentIndex_];
    auto path = detail::CodingKeyRef::forIndex(index);
    if (value.is_null())
        throw DecodingError::valueNotFound(
            "UnkeyedDecodingContainer",
            {detail::materializePath(path_, path),
             "Cannot get unkeyed decoding container -- found null value instead", nullptr});
    if (!value.is_array())
        throw detail::typeMismatchError("Array<Any>", detail::materializePath(path_, path), value);
    ++currentIndex_;
    return UnkeyedDecodingContainer(&value, detail::extendPath(path_, path));
}

Decoder UnkeyedDecodingContainer::superDecoder() {
    if (isAtEnd())
        throw DecodingError::valueNotFound(
            "Decoder", {codingPath(), "Cannot get superDecoder() -- unkeyed container is at end.", nullptr});
    Decoder decoder(&(*array_)[currentIndex_], path_,
                    detail::CodingKeyRef::forIndex(static_cast<int64_t>(currentIndex_)));
    ++currentIndex_;
    return decoder;
}

CodingPath UnkeyedDecodingContainer::codingPath() const { return detail::materializePath(path_); }

const CodingUserInfo& UnkeyedDecodingContainer::userInfo() const { return detail::userInfoOf(path_); }

}  // namespace quillora
