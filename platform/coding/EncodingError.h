#pragma once

#include <exception>
#include <string>

#include "platform/coding/AnyCodingKey.h"

namespace quillora {

// The error of encoding: a value the stored form cannot hold (a non-finite number, a value of
// another type than its descriptor says). Thrown only while encoding; the writer's edge
// (the top-level helpers' callers) catches it.
class EncodingError : public std::exception {
public:
    enum class Kind { invalidValue };

    struct Context {
        CodingPath codingPath;
        std::string debugDescription;
    };

    static EncodingError invalidValue(std::string typeName, Context context);

    Kind kind() const { return kind_; }
    // The type of the refused value ("Double", "Float", ...).
    const std::string& typeName() const { return typeName_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }

    const char* what() const noexcept override { return message_.c_str(); }

private:
    EncodingError(Kind kind, std::string typeName, Context context);

    Kind kind_;
    std::string typeName_;
    Context context_;
    std::string message_;
};

}  // namespace quillora
