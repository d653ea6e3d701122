#include "platform/coding/Coding.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The one way into an encoder's slot for the built-in codings.
struct CodingAccess {
    static nlohmann::json& slot(Encoder& encoder) { return *encoder.slot_; }
};

namespace detail {
namespace {

constexpr double twoToThe53 = 9007199254740992.0;

[[noreturn]] void throwMismatch(const Decoder& decoder, std::string_view typeName) {
    throw mismatchError(typeName, decoder.codingPath(), decoder.json());
}

// Integral values that a double holds exactly are written as integers, as the platform's
// encoder writes them; -0 keeps its sign.
void storeNumber(nlohmann::json& slot, double value) {
    if (value == std::trunc(value) && std::fabs(value) < twoToThe53 && !(value == 0 && std::signbit(value)))
        slot = static_cast<int64_t>(value);
    else
        slot = value;
}

[[noreturn]] void throwNonFinite(Encoder& encoder, std::string_view typeName, double value) {
    std::string name(typeName);
    std::string which = std::isnan(value) ? name + ".nan" : (value > 0 ? name + ".infinity" : "-" + name + ".infinity");
    throw EncodingError::invalidValue(name, {encoder.codingPath(), "Unable to encode " + which + " directly in JSON."});
}

}  // namespace

std::string demangledTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? std::string(name.get()) : std::string(type.name());
    for (std::string_view prefix : {"quillora::"}) {
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
            text.erase(at, prefix.size());
    }
    return text;
}

int64_t decodeSignedInteger(const Decoder& decoder, int64_t minimum, int64_t maximum, std::string_view typeName) {
    const nlohmann::json& value = decoder.json();
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer: {
            auto number = value.get<int64_t>();
            if (number < minimum || number > maximum)
                throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return number;
        }
        case nlohmann::json::value_t::number_unsigned: {
            auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(maximum))
                throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return static_cast<int64_t>(number);
        }
        case nlohmann::json::value_t::number_float: {
            auto number = value.get<double>();
            // Written so that NaN fails every test; max + 1 is exact in double for every width.
            bool fits = number == std::trunc(number) && number >= static_cast<double>(minimum) &&
                        number < static_cast<double>(maximum) + 1.0;
            if (!fits) throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return static_cast<int64_t>(number);
        }
        default: throwMismatch(decoder, typeName);
    }
}

uint64_t decodeUnsignedInteger(const Decoder& decoder, uint64_t maximum, std::string_view typeName) {
    const nlohmann::json& value = decoder.json();
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer: {
            auto number = value.get<int64_t>();
            if (number < 0 || static_cast<uint64_t>(number) > maximum)
                throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return static_cast<uint64_t>(number);
        }
        case nlohmann::json::value_t::number_unsigned: {
            auto number = value.get<uint64_t>();
            if (number > maximum) throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return number;
        }
        case nlohmann::json::value_t::number_float: {
            auto number = value.get<double>();
            bool fits = number == std::trunc(number) && number >= 0.0 && number < static_cast<double>(maximum) + 1.0;
            if (!fits) throw numberDoesNotFitError(typeName, decoder.codingPath(), value);
            return static_cast<uint64_t>(number);
        }
        default: throwMismatch(decoder, typeName);
    }
}

void encodeSignedInteger(Encoder& encoder, int64_t value) { CodingAccess::slot(encoder) = value; }

void encodeUnsignedInteger(Encoder& encoder, uint64_t value) { CodingAccess::slot(encoder) = value; }

}  // namespace detail

bool Coding<bool>::decode(const Decoder& decoder) {
    const nlohmann::json& value = decoder.json();
    if (!value.is_boolean()) detail::throwMismatch(decoder, "Bool");
    return value.get<bool>();
}

void Coding<bool>::encode(Encoder& encoder, bool value) { CodingAccess::slot(encoder) = value; }

float Coding<float>::decode(const Decoder& decoder) {
    const nlohmann::json& value = decoder.json();
    if (!value.is_number()) detail::throwMismatch(decoder, "Float");
    auto number = value.get<double>();
    // Halfway between the largest float and the next power of two: anything below rounds to
    // the largest float, so the largest float's shortest text reads back.
    constexpr double limit = 3.4028235677973366e38;
    if (!(std::fabs(number) < limit)) throw detail::numberDoesNotFitError("Float", decoder.codingPath(), value);
    return static_cast<float>(number);
}

void Coding<float>::encode(Encoder& encoder, float value) {
    if (!std::isfinite(value)) detail::throwNonFinite(encoder, "Float", value);
    if (value == std::trunc(value) && std::fabs(value) < 16777216.0f && !(value == 0 && std::signbit(value))) {
        CodingAccess::slot(encoder) = static_cast<int64_t>(value);
        return;
    }
    // Through its shortest text, so that 0.1f is written as 0.1 and not as 0.10000000149011612.
    std::string text = detail::shortestNumberText(value);
    double widened = value;
    std::from_chars(text.data(), text.data() + text.size(), widened);
    detail::storeNumber(CodingAccess::slot(encoder), widened);
}

double Coding<double>::decode(const Decoder& decoder) {
    const nlohmann::json& value = decoder.json();
    if (!value.is_number()) detail::throwMismatch(decoder, "Double");
    auto number = value.get<double>();
    if (!std::isfinite(number)) throw detail::numberDoesNotFitError("Double", decoder.codingPath(), value);
    return number;
}

void Coding<double>::encode(Encoder& encoder, double value) {
    if (!std::isfinite(value)) detail::throwNonFinite(encoder, "Double", value);
    detail::storeNumber(CodingAccess::slot(encoder), value);
}

std::string Coding<std::string>::decode(const Decoder& decoder) {
    const nlohmann::json& value = decoder.json();
    if (!value.is_string()) detail::throwMismatch(decoder, "String");
    return value.get_ref<const std::string&>();
}

void Coding<std::string>::encode(Encoder& encoder, const std::string& value) { CodingAccess::slot(encoder) = value; }

void Coding<std::string_view>::encode(Encoder& encoder, std::string_view value) {
    CodingAccess::slot(encoder) = std::string(value);
}

UUID Coding<UUID>::decode(const Decoder& decoder) {
    const nlohmann::json& value = decoder.json();
    if (!value.is_string()) detail::throwMismatch(decoder, "UUID");
    if (auto id = UUID::fromString(value.get_ref<const std::string&>())) return *id;
    throw DecodingError::dataCorrupted(decoder, "Attempted to decode UUID from invalid UUID string.");
}

void Coding<UUID>::encode(Encoder& encoder, const UUID& value) { CodingAccess::slot(encoder) = value.uuidString(); }

nlohmann::json Coding<nlohmann::json>::decode(const Decoder& decoder) { return decoder.json(); }

void Coding<nlohmann::json>::encode(Encoder& encoder, const nlohmann::json& value) {
    CodingAccess::slot(encoder) = value;
}

}  // namespace quillora
