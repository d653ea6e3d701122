#include "platform/coding/EncodingError.h"

namespace quillora {

EncodingError::EncodingError(Kind kind, std::string typeName, Context context)
    : kind_(kind), typeName_(std::move(typeName)), context_(std::move(context)) {
    message_ = "invalidValue(" + typeName_ + ") at ";
    message_ += context_.codingPath.empty() ? std::string("top level") : codingPathDescription(context_.codingPath);
    message_ += ": ";
    message_ += context_.debugDescription;
}

EncodingError EncodingError::invalidValue(std::string typeName, Context context) {
    return EncodingError(Kind::invalidValue, std::move(typeName), std::move(context));
}

}  // namespace quillora
