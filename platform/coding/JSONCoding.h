#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

// The top-level entry points: a value to and from nlohmann::json and bytes.
namespace quillora {

// Nesting deeper than this is refused when reading bytes, so that no reader, copy or
// writer of the value can run out of stack.
inline constexpr size_t maximumJSONNestingDepth = limits::maximumJSONNestingDepth;

// Parses bytes; failure is a dataCorrupted DecodingError "The given data was not valid JSON."
// with an empty path (the parser's message as its underlying error). Never crashes. Documents
// over limits::maximumDocumentBytes, strings over limits::maximumStringBytes (as stored) and
// nesting beyond the depth limit are refused the same way.
nlohmann::json parseJSON(std::string_view bytes);
// Compact text with sorted keys; text that is not valid UTF-8 is repaired, never refused.
std::string dumpJSON(const nlohmann::json& value);

// Throws EncodingError (for example for a non-finite number).
template <class T>
nlohmann::json encodeToJSON(const T& value, CodingUserInfo userInfo = {}) {
    Encoder encoder(std::move(userInfo));
    Coding<T>::encode(encoder, value);
    return encoder.takeValue();
}

template <class T>
std::string encodeToBytes(const T& value, CodingUserInfo userInfo = {}) {
    return dumpJSON(encodeToJSON(value, std::move(userInfo)));
}

// Throws DecodingError.
template <class T>
T decodeFromJSON(const nlohmann::json& json, CodingUserInfo userInfo = {}) {
    return Coding<T>::decode(Decoder(json, std::move(userInfo)));
}

template <class T>
T decodeFromBytes(std::string_view bytes, CodingUserInfo userInfo = {}) {
    nlohmann::json json = parseJSON(bytes);
    return decodeFromJSON<T>(json, std::move(userInfo));
}

}  // namespace quillora
