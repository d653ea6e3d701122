#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/coding/CodingFwd.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace quillora {

class UUID;

// How a type becomes codable. Coding<T> is the one dispatch point; every container calls
//   Coding<T>::decode(const Decoder&) -> T        and   Coding<T>::encode(Encoder&, const T&).
// For a record or class, give it members and the primary template below forwards to them:
//   static T decode(const Decoder& decoder);      void encode(Encoder& encoder) const;
// (a reference type held by std::shared_ptr may return std::shared_ptr<T> from decode).
// For a type that cannot have members (an enumeration), specialise Coding<E> with the two
// static functions; declare the specialisation in the type's header and define it in its
// source file. A specialisation may add `static std::string typeName()` for error texts.
// Built in: bool, every integer width, float, double, std::string (std::string_view encode
// only), UUID, nlohmann::json (passed through), and, from CollectionCoding.h and Resilient.h,
// std::vector, std::optional, std::map<std::string, T>, std::shared_ptr and Resilient.
template <class T>
struct Coding {
    // T itself, or std::shared_ptr<T> for a reference type.
    static auto decode(const Decoder& decoder)
        requires requires(const Decoder& d) { T::decode(d); }
    {
        return T::decode(decoder);
    }
    static void encode(Encoder& encoder, const T& value)
        requires requires(Encoder& e, const T& v) { v.encode(e); }
    {
        value.encode(encoder);
    }
};

namespace detail {

std::string demangledTypeName(const std::type_info& type);

// The type's name in error texts: its Coding's own name, else its C++ name.
template <class T>
std::string codingTypeName() {
    if constexpr (requires { Coding<T>::typeName(); })
        return std::string(Coding<T>::typeName());
    else
        return demangledTypeName(typeid(T));
}

template <class T>
concept CodingInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                        !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                        !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

// The platform's names: the 64-bit int64_t is "Int", the other widths carry their size.
template <class T>
constexpr std::string_view integerTypeName() {
    if constexpr (std::is_same_v<T, long> && sizeof(long) == 8) return "Int";
    else if constexpr (std::is_same_v<T, unsigned long> && sizeof(long) == 8) return "UInt";
    else if constexpr (std::is_signed_v<T> && sizeof(T) == 1) return "Int8";
    else if constexpr (std::is_signed_v<T> && sizeof(T) == 2) return "Int16";
    else if constexpr (std::is_signed_v<T> && sizeof(T) == 4) return "Int32";
    else if constexpr (std::is_signed_v<T>) return "Int64";
    else if constexpr (sizeof(T) == 1) return "UInt8";
    else if constexpr (sizeof(T) == 2) return "UInt16";
    else if constexpr (sizeof(T) == 4) return "UInt32";
    else return "UInt64";
}

int64_t decodeSignedInteger(const Decoder& decoder, int64_t minimum, int64_t maximum, std::string_view typeName);
uint64_t decodeUnsignedInteger(const Decoder& decoder, uint64_t maximum, std::string_view typeName);
void encodeSignedInteger(Encoder& encoder, int64_t value);
void encodeUnsignedInteger(Encoder& encoder, uint64_t value);

}  // namespace detail

template <>
struct Coding<bool> {
    static std::string typeName() { return "Bool"; }
    static bool decode(const Decoder& decoder);
    static void encode(Encoder& encoder, bool value);
};

// Range-checked: a number outside the type's range, or with a fraction, is dataCorrupted
// ("Parsed JSON number <300> does not fit in Int8."); a float with no fraction is accepted.
template <detail::CodingInteger T>
struct Coding<T> {
    static std::string typeName() { return std::string(detail::integerTypeName<T>()); }
    static T decode(const Decoder& decoder) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<T>(detail::decodeSignedInteger(decoder, std::numeric_limits<T>::min(),
                                                              std::numeric_limits<T>::max(),
                                                              detail::integerTypeName<T>()));
        else
            return static_cast<T>(detail::decodeUnsignedInteger(decoder, std::numeric_limits<T>::max(),
                                                                detail::integerTypeName<T>()));
    }
    static void encode(Encoder& encoder, T value) {
        if constexpr (std::is_signed_v<T>)
            detail::encodeSignedInteger(encoder, value);
        else
            detail::encodeUnsignedInteger(encoder, value);
    }
};

// Integers are accepted; a number beyond the float range is dataCorrupted. Encoding writes
// the shortest text that reads back as the same float; non-finite values are refused.
template <>
struct Coding<float> {
    static std::string typeName() { return "Float"; }
    static float decode(const Decoder& decoder);
    static void encode(Encoder& encoder, float value);
};

template <>
struct Coding<double> {
    static std::string typeName() { return "Double"; }
    static double decode(const Decoder& decoder);
    static void encode(Encoder& encoder, double value);
};

template <>
struct Coding<std::string> {
    static std::string typeName() { return "String"; }
    static std::string decode(const Decoder& decoder);
    static void encode(Encoder& encoder, const std::string& value);
};

template <>
struct Coding<std::string_view> {
    static std::string typeName() { return "String"; }
    static void encode(Encoder& encoder, std::string_view value);
};

// The upper-case text form; either case is read.
template <>
struct Coding<UUID> {
    static std::string typeName() { return "UUID"; }
    static UUID decode(const Decoder& decoder);
    static void encode(Encoder& encoder, const UUID& value);
};

// Passed through as stored.
template <>
struct Coding<nlohmann::json> {
    static std::string typeName() { return "JSON"; }
    static nlohmann::json decode(const Decoder& decoder);
    static void encode(Encoder& encoder, const nlohmann::json& value);
};

}  // namespace quillora
