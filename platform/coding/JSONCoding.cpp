#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

const char* const notValidJSON = "The given data was not valid JSON.";

// Nesting depth of the bytes, counted outside strings; stops counting past the limit.
bool nestingExceedsLimit(std::string_view bytes) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maximumJSONNestingDepth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

}  // namespace

nlohmann::json parseJSON(std::string_view bytes) {
    if (nestingExceedsLimit(bytes)) {
        auto underlying = std::make_exception_ptr(DecodingError::dataCorrupted(
            {{}, "Too many nested arrays or dictionaries (more than " + std::to_string(maximumJSONNestingDepth) + ").",
             nullptr}));
        throw DecodingError::dataCorrupted({{}, notValidJSON, underlying});
    }
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception&) {
        throw DecodingError::dataCorrupted({{}, notValidJSON, std::current_exception()});
    }
}

std::string dumpJSON(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillora
