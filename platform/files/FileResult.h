#pragma once

#include <optional>
#include <utility>

#include "platform/files/FileError.h"

namespace quillora {

// Either a value or the file error that prevented it.
template <class T>
class FileResult {
public:
    FileResult(T value) : value_(std::move(value)) {}
    FileResult(FileError error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T take() { return std::move(*value_); }
    // Empty description on success.
    const FileError& error() const { return error_; }

private:
    std::optional<T> value_;
    FileError error_;
};

}  // namespace quillora
