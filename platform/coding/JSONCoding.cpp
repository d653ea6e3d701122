#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

const char* const notValidJSON = "The given data was not valid JSON.";

// What the one scan of the bytes found beyond the limits, if anything.
enum class Excess { none, nesting, string };

// Nesting depth and string lengths of the bytes, in one pass; strings are measured as stored
// (escapes included), and the scan stops at the first excess.
Excess scanForExcess(std::string_view bytes) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    size_t stringStart = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            if (inString && i - stringStart >= limits::maximumStringBytes) return Excess::string;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                stringStart = i + 1;
                break;
            case '[':
            case '{':
                if (++depth > maximumJSONNestingDepth) return Excess::nesting;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return Excess::none;
}

[[noreturn]] void refuse(std::string description) {
    auto underlying = std::make_exception_ptr(DecodingError::dataCorrupted({{}, std::move(description), nullptr}));
    throw DecodingError::dataCorrupted({{}, notValidJSON, underlying});
}

}  // namespace

nlohmann::json parseJSON(std::string_view bytes) {
    if (bytes.size() > limits::maximumDocumentBytes)
        refuse("The document is too large (" + std::to_string(bytes.size()) + " bytes, more than " +
               std::to_string(limits::maximumDocumentBytes) + ").");
    switch (scanForExcess(bytes)) {
        case Excess::nesting:
            refuse("Too many nested arrays or dictionaries (more than " + std::to_string(maximumJSONNestingDepth) +
                   ").");
        case Excess::string:
            refuse("A string is too long (more than " + std::to_string(limits::maximumStringBytes) + " bytes).");
        case Excess::none: break;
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
