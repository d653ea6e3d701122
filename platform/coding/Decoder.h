#pragma once

#include <memory>

#include "platform/coding/CodingFwd.h"
#include "platform/coding/CodingPathNode.h"

namespace quillora {

// Reads one stored value. A cheap handle: it points at the value, which must outlive it and
// every container made from it, and carries the coding path and the user info.
class Decoder {
public:
    // A top-level decoder over a value (coding path empty).
    explicit Decoder(const nlohmann::json& value, CodingUserInfo userInfo = {});
    Decoder(nlohmann::json&& value, CodingUserInfo userInfo = {}) = delete;

    // A keyed container over an object. Null: valueNotFound; another kind: typeMismatch.
    KeyedDecodingContainer container() const;
    // An unkeyed container over an array. Null: valueNotFound; another kind: typeMismatch.
    UnkeyedDecodingContainer unkeyedContainer() const;
    SingleValueDecodingContainer singleValueContainer() const;

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

    // The stored value itself, for readers that must look at the raw form.
    const nlohmann::json& json() const { return *value_; }
    bool isNil() const;

private:
    friend class KeyedDecodingContainer;
    friend class UnkeyedDecodingContainer;

    Decoder(const nlohmann::json* value, detail::PathPointer parent, detail::CodingKeyRef key)
        : value_(value), parent_(std::move(parent)), key_(key) {}

    const nlohmann::json* value_;
    detail::PathPointer parent_;
    detail::CodingKeyRef key_;
};

}  // namespace quillora
