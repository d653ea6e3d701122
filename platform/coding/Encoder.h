#pragma once

#include <memory>

#include "platform/coding/CodingFwd.h"
#include "platform/coding/CodingPathNode.h"

namespace quillora {

// Writes one value. A top-level encoder owns the value being built; the encoders and
// containers it hands out are cheap handles into it. Containers opened inside arrays are
// kept in boxes of their own, so every handle stays valid however the calls interleave.
class Encoder {
public:
    // A top-level encoder (coding path empty).
    explicit Encoder(CodingUserInfo userInfo = {});

    // Opening a container again on the same encoder continues the same object or array.
    KeyedEncodingContainer container();
    UnkeyedEncodingContainer unkeyedContainer();
    SingleValueEncodingContainer singleValueContainer();

    CodingPath codingPath() const;
    const CodingUserInfo& userInfo() const;

    // The finished value of a top-level encoder; ends the encoding.
    nlohmann::json takeValue();

private:
    friend class KeyedEncodingContainer;
    friend class UnkeyedEncodingContainer;
    friend class SingleValueEncodingContainer;
    friend struct CodingAccess;

    Encoder(nlohmann::json* slot, detail::PathPointer parent, detail::CodingKeyRef key)
        : slot_(slot), parent_(std::move(parent)), key_(key) {}

    nlohmann::json* slot_;
    detail::PathPointer parent_;
    detail::CodingKeyRef key_;
};

}  // namespace quillora
