#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace quillora::testing {

// Collects the lines written through the log function while it lives.
class LogCapture {
public:
    LogCapture()
        : observation_(observeLog([this](std::string_view line) {
              std::lock_guard lock(mutex_);
              lines_.emplace_back(line);
          })) {}

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> linesStartingWith(std::string_view prefix) const {
        std::vector<std::string> result;
        for (auto& line : lines())
            if (line.starts_with(prefix)) result.push_back(line);
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogObservation observation_;
};

}  // namespace quillora::testing
