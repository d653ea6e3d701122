#include "platform/coding/DecodingError.h"

#include "platform/coding/KeyedDecodingContainer.h"

namespace quillora {

std::string_view DecodingError::kindName(Kind kind) {
    switch (kind) {
        case Kind::typeMismatch: return "typeMismatch";
        case Kind::valueNotFound: return "valueNotFound";
        case Kind::keyNotFound: return "keyNotFound";
        case Kind::dataCorrupted: return "dataCorrupted";
    }
    return "decodingError";
}

DecodingError::DecodingError(Kind kind, std::string typeName, std::optional<AnyCodingKey> key, Context context)
    : kind_(kind), typeName_(std::move(typeName)), key_(std::move(key)), context_(std::move(context)) {
    message_ = kindName(kind_);
    if (!typeName_.empty()) message_ += "(" + typeName_ + ")";
    if (key_) message_ += "(\"" + key_->stringValue + "\")";
    message_ += " at ";
    message_ += context_.codingPath.empty() ? std::string("top level") : codingPathDescription(context_.codingPath);
    message_ += ": ";
    message_ += context_.debugDescription;
    if (context_.underlyingError) {
        try {
            std::rethrow_exception(context_.underlyingError);
        } catch (const std::exception& underlying) {
            message_ += " (underlying error: ";
            message_ += underlying.what();
            message_ += ")";
        } catch (...) {
            message_ += " (underlying error of unknown type)";
        }
    }
}

DecodingError DecodingError::typeMismatch(std::string typeName, Context context) {
    return DecodingError(Kind::typeMismatch, std::move(typeName), std::nullopt, std::move(context));
}

DecodingError DecodingError::valueNotFound(std::string typeName, Context context) {
    return DecodingError(Kind::valueNotFound, std::move(typeName), std::nullopt, std::move(context));
}

DecodingError DecodingError::keyNotFound(AnyCodingKey key, Context context) {
    return DecodingError(Kind::keyNotFound, std::string(), std::move(key), std::move(context));
}

DecodingError DecodingError::dataCorrupted(Context context) {
    return DecodingError(Kind::dataCorrupted, std::string(), std::nullopt, std::move(context));
}

DecodingError DecodingError::dataCorruptedForKey(std::string_view key, const KeyedDecodingContainer& container,
                                                 std::string description) {
    CodingPath path = container.codingPath();
    path.emplace_back(key);
    return dataCorrupted(Context{std::move(path), std::move(description), nullptr});
}

const DecodingError* DecodingError::underlyingDecodingError() const {
    if (!context_.underlyingError) return nullptr;
    try {
        std::rethrow_exception(context_.underlyingError);
    } catch (const DecodingError& error) {
        return &error;  // the exception object lives as long as the exception_ptr holds it
    } catch (...) {
        return nullptr;
    }
}

}  // namespace quillora
