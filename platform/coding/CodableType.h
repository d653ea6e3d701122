#pragma once

#include <any>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/coding/Coding.h"
#include "platform/coding/EncodingError.h"

namespace quillora {

// A codable type chosen at run time: decodes into, and encodes from, a std::any that holds
// a value of that type. One descriptor per type, compared by identity.
class CodableType {
public:
    template <class T>
    static const CodableType& of() {
        static const CodableType descriptor(typeid(T), detail::codingTypeName<T>(), &decodeAs<T>, &encodeAs<T>);
        return descriptor;
    }

    const std::string& name() const { return name_; }
    const std::type_info& type() const { return *type_; }
    bool holds(const std::any& value) const { return value.type() == *type_; }

    std::any decode(const Decoder& decoder) const { return decode_(decoder); }
    // EncodingError invalidValue when the value holds another type (or the type is decodable only).
    void encode(Encoder& encoder, const std::any& value) const { encode_(encoder, value, *this); }

    friend bool operator==(const CodableType& a, const CodableType& b) { return &a == &b; }

private:
    using DecodeFunction = std::any (*)(const Decoder&);
    using EncodeFunction = void (*)(Encoder&, const std::any&, const CodableType&);

    CodableType(const std::type_info& type, std::string name, DecodeFunction decode, EncodeFunction encode)
        : type_(&type), name_(std::move(name)), decode_(decode), encode_(encode) {}
    CodableType(const CodableType&) = delete;
    CodableType& operator=(const CodableType&) = delete;

    [[noreturn]] static void throwNotEncodable(Encoder& encoder, const std::any& value, const CodableType& type);

    template <class T>
    static std::any decodeAs(const Decoder& decoder) {
        if constexpr (requires { Coding<T>::decode(decoder); })
            return std::any(Coding<T>::decode(decoder));
        else
            static_assert(sizeof(T) == 0, "CodableType::of<T> needs a decodable T");
    }
    template <class T>
    static void encodeAs(Encoder& encoder, const std::any& value, const CodableType& type) {
        const T* held = std::any_cast<T>(&value);
        if constexpr (requires(const T& v) { Coding<T>::encode(encoder, v); }) {
            if (held) {
                Coding<T>::encode(encoder, *held);
                return;
            }
        }
        throwNotEncodable(encoder, value, type);
    }

    const std::type_info* type_;
    std::string name_;
    DecodeFunction decode_;
    EncodeFunction encode_;
};

// The value under the key, decoded as the given type; the container's errors pass through.
std::any decodeAnyValue(const KeyedDecodingContainer& container, std::string_view key, const CodableType& type);
// Writes the value under the key with its type's own encoding; errors pass through, and the
// key keeps what it held before.
void encodeAnyValue(KeyedEncodingContainer& container, std::string_view key, const std::any& value,
                    const CodableType& type);

}  // namespace quillora
