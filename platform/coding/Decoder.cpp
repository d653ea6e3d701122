#include "platform/coding/Decoder.h"

#include "platform/coding/CodingErrors.h"
#include "platform/coding/CodingSession.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/SingleValueDecodingContainer.h"
#include "platform/coding/UnkeyedDecodingContainer.h"

namespace quillora {

Decoder::Decoder(const nlohmann::json& value, CodingUserInfo userInfo)
    : value_(&value), parent_(detail::makeRootPath(std::move(userInfo), false)), key_() {}

KeyedDecodingContainer Decoder::container() const {
    if (value_->is_object()) return KeyedDecodingContainer(value_, detail::extendPath(parent_, key_));
    if (value_->is_null())
        throw DecodingError::valueNotFound(
            "KeyedDecodingContainer",
            {codingPath(), "Cannot get keyed decoding container -- found null value instead", nullptr});
    throw detail::mismatchError("Dictionary<String, Any>", codingPath(), *value_);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const {
    if (value_->is_array()) return UnkeyedDecodingContainer(value_, detail::extendPath(parent_, key_));
    if (value_->is_null())
        throw DecodingError::valueNotFound(
            "UnkeyedDecodingContainer",
            {codingPath(), "Cannot get unkeyed decoding container -- found null value instead", nullptr});
    throw detail::mismatchError("Array<Any>", codingPath(), *value_);
}

SingleValueDecodingContainer Decoder::singleValueContainer() const { return SingleValueDecodingContainer(*this); }

CodingPath Decoder::codingPath() const { return detail::materializePath(parent_, key_); }

const CodingUserInfo& Decoder::userInfo() const { return detail::userInfoOf(parent_); }

bool Decoder::isNil() const { return value_->is_null(); }

}  // namespace quillora
