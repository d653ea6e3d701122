#pragma once

// Internal to platform/coding: the platform's error texts, in one place.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/coding/DecodingError.h"

namespace quillora::detail {

// "a string", "a number", "a dictionary", "an array", "bool", "null".
std::string_view foundDescription(const nlohmann::json& value);

// Null: valueNotFound "Expected Int value but found null instead."; anything else:
// typeMismatch "Expected to decode Int but found a string instead.".
DecodingError mismatchError(std::string_view typeName, CodingPath path, const nlohmann::json& found);

// typeMismatch even for null ("... but found null instead."), as nested containers report it.
DecodingError typeMismatchError(std::string_view typeName, CodingPath path, const nlohmann::json& found);

// dataCorrupted "Parsed JSON number <1.5> does not fit in Int.".
DecodingError numberDoesNotFitError(std::string_view typeName, CodingPath path, const nlohmann::json& number);

// The shortest text that reads back as the same number.
std::string shortestNumberText(double value);
std::string shortestNumberText(float value);

}  // namespace quillora::detail
