#pragma once

#include "platform/coding/Coding.h"

namespace quillora {

// A container over one value, read as a whole.
class SingleValueDecodingContainer {
public:
    explicit SingleValueDecodingContainer(Decoder decoder) : decoder_(std::move(decoder)) {}

    template <class T>
    T decode() const {
        return Coding<T>::decode(decoder_);
    }
    bool decodeNil() const { return decoder_.isNil(); }

    CodingPath codingPath() const { return decoder_.codingPath(); }
    const CodingUserInfo& userInfo() const { return decoder_.userInfo(); }

private:
    Decoder decoder_;
};

}  // namespace quillora
