#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillora::gpu {

// Either a built GL object or the driver's log explaining why it could not be built.
template <class T>
class BuildResult {
public:
    static BuildResult success(T value) {
        BuildResult result;
        result.value_.emplace(std::move(value));
        return result;
    }
    static BuildResult failure(std::string log) {
        BuildResult result;
        result.error_ = std::move(log);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T take() { return std::move(*value_); }
    // The stage that failed and the driver's full log; empty on success.
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace quillora::gpu
