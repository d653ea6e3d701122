#pragma once

#include <string_view>

#include "platform/coding/Coding.h"

namespace quillora {

// A container that writes one value as a whole.
class SingleValueEncodingContainer {
public:
    explicit SingleValueEncodingContainer(Encoder encoder) : encoder_(std::move(encoder)) {}

    template <class T>
    void encode(const T& value) {
        Coding<T>::encode(encoder_, value);
    }
    void encode(const char* value) { encode(std::string_view(value)); }
    void encodeNil();

    CodingPath codingPath() const { return encoder_.codingPath(); }
    const CodingUserInfo& userInfo() const { return encoder_.userInfo(); }

private:
    Encoder encoder_;
};

}  // namespace quillora
