#include "platform/coding/CodingErrors.h"

#include <charconv>

namespace quillora::detail {

std::string_view foundDescription(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "bool";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::object: return "a dictionary";
        case nlohmann::json::value_t::array: return "an array";
        default: return "a value";
    }
}

DecodingError mismatchError(std::string_view typeName, CodingPath path, const nlohmann::json& found) {
    std::string name(typeName);
    if (found.is_null())
        return DecodingError::valueNotFound(
            name, {std::move(path), "Expected " + name + " value but found null instead.", nullptr});
    return typeMismatchError(typeName, std::move(path), found);
}

DecodingError typeMismatchError(std::string_view typeName, CodingPath path, const nlohmann::json& found) {
    std::string name(typeName);
    std::string description = "Expected to decode " + name + " but found ";
    description += foundDescription(found);
    description += " instead.";
    return DecodingError::typeMismatch(name, {std::move(path), std::move(description), nullptr});
}

std::string shortestNumberText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string shortestNumberText(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

DecodingError numberDoesNotFitError(std::string_view typeName, CodingPath path, const nlohmann::json& number) {
    std::string text;
    if (number.is_number_integer() && !number.is_number_unsigned())
        text = std::to_string(number.get<int64_t>());
    else if (number.is_number_unsigned())
        text = std::to_string(number.get<uint64_t>());
    else
        text = shortestNumberText(number.get<double>());
    return DecodingError::dataCorrupted(
        {std::move(path), "Parsed JSON number <" + text + "> does not fit in " + std::string(typeName) + ".",
         nullptr});
}

}  // namespace quillora::detail
